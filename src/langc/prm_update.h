// Bringing the language sizes in the parameter file up to date.
#pragma once

#include <string_view>

#include "langc/ltf_writer.h"

namespace velmora::langc {

/// Rewrites the file's record, never its heap, after a wait of two seconds. `base_name` is what the
/// board knows the language as. A file that is missing, or of another kind, is passed over. False,
/// and nothing changed, when the file is there but cannot be opened for writing, as when a node
/// holds it and denies that or it is read-only. A failed read or write is fatal.
[[nodiscard]] bool lc_update_prm(std::string_view prm_name, const LtfImage& ltf,
                                 std::string_view base_name);

}  // namespace velmora::langc
