// Bringing the language sizes in the parameter file up to date.
#pragma once

#include <string_view>

#include "langc/ltf_writer.h"

namespace velmora::langc {

/// Rewrites the file's record, never its heap, after a wait of two seconds. `base_name` is what the
/// board knows the language as. A file that cannot be opened for writing, or is of another kind, is
/// passed over; a failed read or write is fatal.
void lc_update_prm(std::string_view prm_name, const LtfImage& ltf, std::string_view base_name);

}  // namespace velmora::langc
