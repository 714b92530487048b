// Writing an open message of a Vortel base, and finding a frame for it. Every write runs under
// exclusive access, or it might land in a frame that another node has meanwhile given away.
#pragma once

#include "msgbase/vt_handle.h"

namespace velmora {

/// Text beyond the message's size is cut off. Error 5 when the message has been deleted since it
/// was opened, error 9 when it has been replaced. A created message whose first writes bring less
/// than its whole text goes to disk only once they have brought it, or when it is closed. Until it
/// has a frame there, a write that fails keeps it waiting, and may be made again.
int vt_write_msg(MsgHandle* handle, bool append, const MsgHeader* header, std::string_view text,
                 u32 total_length, std::string_view ctrl);

/// Writes a created message that has waited for the rest of its text, as far as it has come.
bool vt_write_pending(VtMsgHandle& msg);

}  // namespace velmora
