// Reading an open message of a Vortel base. Its frame was checked at the open, and needs no lock.
#pragma once

#include "msgbase/mapi.h"

namespace velmora {

u32 vt_read_msg(MsgHandle* handle, MsgHeader* header, u32 offset, std::span<char> text,
                std::span<char> ctrl);

}  // namespace velmora
