/*
 * Answers for an open message from its handle in memory, while the high-water mark belongs to the
 * area and is translated between number and UID. Setting the mark is the one change that needs
 * exclusive access.
 */
#include "msgbase/vt_misc.h"

#include "msgbase/vt_lock.h"
#include "msgbase/vt_msg.h"
#include "msgbase/vt_uid.h"

namespace velmora {

// Stored without a check against the text length. A text read does not start from it, but sets it
// from its own offset.
int vt_set_pos(MsgHandle* handle, u32 position) {
  VtMsgHandle* msg = vt_check_read_mode(handle);
  if (msg != nullptr) msg->position = position;
  return mapi_status(msg != nullptr);
}

u32 vt_get_pos(MsgHandle* handle) {
  const VtMsgHandle* msg = vt_check_read_mode(handle);
  return msg != nullptr ? msg->position : kMapiFailed;
}

u32 vt_text_len(MsgHandle* handle) {
  const VtMsgHandle* msg = vt_check_read_mode(handle);
  return msg != nullptr ? msg->frame.text_length() : kMapiFailed;
}

u32 vt_ctrl_len(MsgHandle* handle) {
  const VtMsgHandle* msg = vt_check_read_mode(handle);
  return msg != nullptr ? msg->frame.header.ctrl_length.value() : kMapiFailed;
}

u32 vt_get_hwm(AreaHandle* handle) {
  VtAreaData* area = vt_area_of(handle);
  return area != nullptr ? vt_uid_to_number(area, area->high_water, UidMatch::kPrior) : kMapiFailed;
}

int vt_set_hwm(AreaHandle* handle, u32 number) {
  VtAreaData* area = vt_area_of(handle);
  if (area == nullptr) return -1;
  if (number > area->count) return mapi_fail(kMapiNotFound, -1);
  return mapi_status(vt_exclusively(*area, [&] {
    // Number 0 has no record, so the UID stays 0 and the mark is cleared.
    VtIndexRecord record{.uid = 0};
    if (number != 0 && !vt_number_to_record(*area, number, record)) return false;
    area->high_water = record.uid;
    return true;
  }));
}

}  // namespace velmora
