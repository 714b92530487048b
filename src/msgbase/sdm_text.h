// Reading and writing an open `*.msg` file. The open mode is not tested: the file itself refuses.
#pragma once

#include "msgbase/sdm_handle.h"

namespace velmora {

/// Offsets and lengths are those of the body, after the kludge lines.
u32 sdm_read_msg(MsgHandle* handle, MsgHeader* header, u32 offset, std::span<char> text,
                 std::span<char> ctrl);

/// A file grows as it is written, so the total length plays no part.
int sdm_write_msg(MsgHandle* handle, bool append, const MsgHeader* header, std::string_view text,
                  u32 total_length, std::string_view ctrl);

/// Writes at the file's position; error 4 unless all of it is written.
bool sdm_put_text(SdmMsgHandle& msg, std::string_view text);

int sdm_set_pos(MsgHandle* handle, u32 position);
u32 sdm_get_pos(MsgHandle* handle);

/// Both give 0 for a file that cannot be read. A message without any text has no control length,
/// and the text of one that the handle has created is not measured.
u32 sdm_text_len(MsgHandle* handle);
u32 sdm_ctrl_len(MsgHandle* handle);

}  // namespace velmora
