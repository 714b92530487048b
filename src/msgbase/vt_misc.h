// The small operations of a Vortel base: a message's position and lengths, and the high-water mark.
#pragma once

#include "msgbase/mapi.h"

namespace velmora {

int vt_set_pos(MsgHandle* handle, u32 position);
u32 vt_get_pos(MsgHandle* handle);
u32 vt_text_len(MsgHandle* handle);
u32 vt_ctrl_len(MsgHandle* handle);

/// The mark is stored as a UID. Once its message is deleted, it stands for the one before.
u32 vt_get_hwm(AreaHandle* handle);
int vt_set_hwm(AreaHandle* handle, u32 number);

}  // namespace velmora
