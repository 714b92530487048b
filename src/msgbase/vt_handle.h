// What the Vortel driver keeps of an open base and of an open message. Its routines that give a
// `bool` leave the reason for a failure in `mapi_error`.
#pragma once

#include "msgbase/driver.h"
#include "msgbase/vt_format.h"
#include "msgbase/vt_idx.h"
#include "support/file.h"

namespace velmora {

/// A frame's header, and where it belongs.
struct VtFrame {
  u32 offset = NULL_FRAME;
  VtFrameHeader header;

  u32 text_length() const {
    return header.msg_length - u32{sizeof(MsgHeader)} - header.ctrl_length;
  }
};

struct VtMsgHandle : MsgHandle {
  MsgMode mode = MsgMode::kRead;
  u32 number = 0;  ///< when last seen: any deletion may lower it, but never the UID
  /// The index record as found or made at the open.
  VtIndexRecord record;
  /// The message as opened, or as written. A new one has no frame before its first write.
  VtFrame frame;
  u32 position = 0;
  u32 text_written = 0;
  bool written = false;
  /// A created message whose first writes have not brought its whole text waits here, so that no
  /// reader, and no writer that puts the base right after a death, ever finds it half written.
  struct Pending {
    bool begun = false;
    MsgHeader header;
    HookString ctrl;
    HookString text;      ///< as far as it has been written
    u32 text_length = 0;  ///< of the whole text, as the first write gave it
  } pending;

  VtAreaData& base() const;
};

/// No frame's place is remembered from one operation to the next, since another node may move it at
/// any time. The index says where a message is, and the locks say how long that holds.
struct VtAreaData : AreaHandle {
  File data_file;
  VtIndexHandle index;
  /// The working copy; the count and the high-water mark are kept in the `AreaHandle`.
  VtBaseHeader header;
  VtBaseHeader header_on_disk;
  bool fHaveExclusive = false;
  /// The data file has been made longer than its end of data, for the change under way (see
  /// vt_recover.cpp).
  bool unfinished = false;
  /// The exclusive section under way has begun to write.
  bool touched = false;
  /// A change failed halfway, and the base is still to be put right.
  bool must_recover = false;
  unsigned file_locks = 0;
  unsigned area_locks = 0;
  HookList<VtMsgHandle> open_msgs;

  bool has_message(u32 number) const { return number >= 1 && number <= count; }

  // Where the three parts of a message lie in the data file.
  i64 header_offset(const VtFrame& frame) const {
    return i64{frame.offset} + header.frame_header_size;
  }
  i64 ctrl_offset(const VtFrame& frame) const {
    return header_offset(frame) + i64{sizeof(MsgHeader)};
  }
  i64 text_offset(const VtFrame& frame) const {
    return ctrl_offset(frame) + frame.header.ctrl_length;
  }
};

inline VtAreaData& VtMsgHandle::base() const { return static_cast<VtAreaData&>(*area); }

/// The open bases, newest first.
inline HookList<VtAreaData>& vt_open_areas() {
  static HookList<VtAreaData> areas;
  return areas;
}

/// What stands behind a handle; or null, with error 1, unless it is an open one of this driver.
inline VtAreaData* vt_area_of(const AreaHandle* handle) {
  return mapi_checked(mapi_find_handle(vt_open_areas(), handle));
}
inline VtMsgHandle* vt_msg_of(const MsgHandle* handle) {
  return mapi_checked(mapi_find_msg(vt_open_areas(), handle));
}

}  // namespace velmora
