#include "msgbase/vt_msg.h"

#include "msgbase/vt_help.h"
#include "msgbase/vt_kill.h"
#include "msgbase/vt_lock.h"
#include "msgbase/vt_uid.h"
#include "msgbase/vt_write.h"
#include "support/assertion.h"

namespace velmora {
namespace {

u32 resolve_number(const AreaHandle& area, u32 number) {
  switch (number) {
    case kMsgCurrent: return area.current;
    case kMsgPrevious: return area.current - 1;
    case kMsgNext: return area.current + 1;
    default: return number;
  }
}

/// A message that has no frame gives error 9 while it is being replaced, else error 5.
bool find_frame(VtMsgHandle& msg) {
  VtAreaData& area = msg.base();
  if (!vt_number_to_record(area, msg.number, msg.record)) return false;
  if (msg.record.frame != NULL_FRAME) return vt_read_msg_frame(area, msg.record.frame, msg.frame);
  VtPlace place;
  vt_find_place(area, msg.number, msg.record.uid, place);
  return mapi_fail(place.taken ? kMapiLocked : kMapiNotFound);
}

bool open_existing(VtMsgHandle& msg) {
  const bool opened = find_frame(msg);
  // Asking for message 0 is how a caller goes back before the first.
  if (opened || msg.number == 0) msg.area->current = msg.number;
  return opened;
}

bool vt_append_begin(VtMsgHandle& msg) {
  VtAreaData& area = msg.base();
  VELMORA_ASSERT(area.fHaveExclusive);
  const u32 uid = area.header.next_uid;
  if (uid == 0 || !vt_idx_check_size(area.index)) return mapi_fail(kMapiBadFile);
  if (area.count >= kVtMostMessages || uid >= kVtNoUid - 1) {
    return mapi_fail(kMapiWriteError);
  }
  area.header.next_uid += 1;
  msg.number = area.count + 1;
  msg.record = {.uid = uid};
  if (!vt_idx_put(area.index, msg.number, msg.record)) return false;
  area.count = area.highest = msg.number;
  return true;
}

/// Gives the frame of a message that is being replaced a type, and the message an index record.
bool mark(VtMsgHandle& msg, u16 type, const VtIndexRecord& record) {
  VtAreaData& area = msg.base();
  VELMORA_ASSERT(area.fHaveExclusive);
  if (!vt_read_frame_header(area, msg.record.frame, msg.frame)) return false;
  const VtFrame unmarked = msg.frame;
  msg.frame.header.type = type;
  if (!vt_write_frame_header(area, msg.frame)) return false;
  if (vt_idx_put(area.index, msg.number, record)) return true;
  vt_write_frame_header(area, unmarked);
  return false;
}

bool vt_replace_begin(VtMsgHandle& msg) {
  VtAreaData& area = msg.base();
  if (!vt_number_to_record(area, msg.number, msg.record)) return false;
  if (msg.record.frame == NULL_FRAME) return mapi_fail(kMapiBadFile);
  return vt_read_msg_frame(area, msg.record.frame, msg.frame) &&
         mark(msg, kVtFrameBeingReplaced, {.uid = msg.record.uid});
}

bool create(VtMsgHandle& msg) {
  VtAreaData& area = msg.base();
  return vt_exclusively(area, [&] {
    if (area.has_message(msg.number)) return vt_replace_begin(msg);
    return vt_enforce_limit(area) && vt_append_begin(msg);
  });
}

/// A replaced message comes back. A new one gives up its place only if that is the last: the nodes
/// that write the later ones count on their numbers.
bool vt_drop_unwritten(VtMsgHandle& msg) {
  VtAreaData& area = msg.base();
  VtIndexRecord record;
  if (!vt_find_record(msg, record)) return mapi_error == kMapiNotFound;
  if (record.frame != NULL_FRAME) return true;
  if (msg.record.frame != NULL_FRAME) return mark(msg, kVtFrameMessage, msg.record);
  if (msg.number != area.count) return true;
  // Beyond the last message only fillers may stand, for a base that is put right reads up to a
  // count that a batch has raised in memory.
  if (!vt_idx_put(area.index, msg.number, {})) return false;
  area.highest = --area.count;
  return true;
}

/// A new message that is known not to be the last has nothing to take back, and needs no lock.
bool may_need_dropping(const VtMsgHandle& msg) {
  return msg.mode == MsgMode::kCreate && !msg.written &&
         (msg.record.frame != NULL_FRAME || msg.number >= msg.area->count);
}

VtMsgHandle* check_mode(const MsgHandle* handle, std::initializer_list<MsgMode> allowed) {
  VtMsgHandle* msg = vt_msg_of(handle);
  if (msg == nullptr || std::ranges::count(allowed, msg->mode) != 0) return msg;
  return mapi_fail<VtMsgHandle*>(kMapiWrongMode);
}

}  // namespace

MsgHandle* vt_open_msg(AreaHandle* handle, MsgMode mode, u32 number) {
  VtAreaData* area = vt_area_of(handle);
  if (area == nullptr) return nullptr;
  return mapi_open_handle(area->open_msgs, [&](VtMsgHandle& msg) {
    msg.area = area;
    msg.mode = mode;
    msg.number = resolve_number(*area, number);
    return mode == MsgMode::kCreate ? create(msg) : open_existing(msg);
  });
}

int vt_close_msg(MsgHandle* handle) {
  VtMsgHandle* msg = vt_msg_of(handle);
  if (msg == nullptr) return -1;
  VtAreaData& area = msg->base();
  // A message that could not be written whole is dropped as one that was never written.
  const bool written = vt_write_pending(*msg);
  const MapiError error = mapi_error;
  if (may_need_dropping(*msg) && !vt_exclusively(area, [&] { return vt_drop_unwritten(*msg); })) {
    return -1;
  }
  mapi_release_handle(area.open_msgs, *msg);
  return written ? 0 : mapi_fail(error, -1);
}

VtMsgHandle* vt_check_read_mode(const MsgHandle* handle) {
  return check_mode(handle, {MsgMode::kRead, MsgMode::kReadWrite});
}

VtMsgHandle* vt_check_write_mode(const MsgHandle* handle) {
  return check_mode(handle, {MsgMode::kCreate, MsgMode::kWrite, MsgMode::kReadWrite});
}

}  // namespace velmora
