// What the `*.msg` driver keeps of an open area and of an open message.
#pragma once

#include <optional>

#include "msgbase/ctrl_info.h"
#include "msgbase/driver.h"
#include "support/file.h"

namespace velmora {

/// The kludge lines that a message's text begins with.
struct SdmKludges {
  CtrlInfo stored;
  CtrlInfo shown;  ///< without those that went into the header's addresses
  u32 line_bytes = 0;
  bool has_text = false;  ///< anything at all follows the header
};

struct SdmMsgHandle : MsgHandle {
  File file;
  u16 number = 0;
  bool creating = false;  ///< a new message or a replacement
  bool stale = false;     ///< the file still holds the message that is being replaced
  bool written = false;
  /// The first line of the text is settled: the caller has read the text, or this handle has led it
  /// with address lines.
  bool lead_settled = false;
  u32 position = 0;
  std::optional<SdmKludges> kludges;  ///< from the first read to the next write
  // The lines that this handle has written, in this order, between the header and the body.
  u32 addr_kludge_bytes = 0;
  u32 ctrl_line_bytes = 0;

  /// A message that the handle makes, before its first write: the file holds none of its text.
  bool is_unwritten() const { return creating && !written; }
};

/// A message file that the area is known to have.
struct SdmEntry {
  u16 number = 0;
  /// As it is spelt on the disk. Empty for a name such as "12old.msg", which counts as a message
  /// but is not the file of message 12.
  FixedText<5> extension;
};

struct SdmAreaData : AreaHandle {
  HookString directory;          ///< with its last separator
  HookVector<SdmEntry> entries;  ///< ascending
  bool mark_changed = false;
  unsigned area_locks = 0;
  HookList<SdmMsgHandle> open_msgs;
};

inline HookList<SdmAreaData>& sdm_open_areas() {
  static HookList<SdmAreaData> areas;
  return areas;
}

/// What stands behind a handle; or null, with error 1, unless it is an open one of this driver.
inline SdmAreaData* sdm_area_of(const AreaHandle* handle) {
  return mapi_checked(mapi_find_handle(sdm_open_areas(), handle));
}
inline SdmMsgHandle* sdm_msg_of(const MsgHandle* handle) {
  return mapi_checked(mapi_find_msg(sdm_open_areas(), handle));
}

}  // namespace velmora
