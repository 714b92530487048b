// Opening and closing the messages of a Vortel base. Creating one only reserves its place in the
// index; its frame comes with the first write.
#pragma once

#include "msgbase/vt_handle.h"

namespace velmora {

MsgHandle* vt_open_msg(AreaHandle* handle, MsgMode mode, u32 number);

/// Takes back a creation that was never written. When that fails, the message stays open.
int vt_close_msg(MsgHandle* handle);

/// The message behind a handle; or null, with error 1 or 10.
VtMsgHandle* vt_check_read_mode(const MsgHandle* handle);
VtMsgHandle* vt_check_write_mode(const MsgHandle* handle);

}  // namespace velmora
