// Opening, creating and closing the message files of a `*.msg` area. No locks are taken: a new
// number belongs to the process that manages to make its file.
#pragma once

#include "msgbase/sdm_handle.h"

namespace velmora {

MsgHandle* sdm_open_msg(AreaHandle* handle, MsgMode mode, u32 number);

/// A new message that was never written leaves its empty file. The board takes such a file for
/// unused, and may already have it open for a message of its own.
int sdm_close_msg(MsgHandle* handle);

/// The number that a new message tries first.
u32 sdm_next_number(const SdmAreaData& area);

}  // namespace velmora
