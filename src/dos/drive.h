// Drives: host directories named by VELMORA_DRIVE_A to VELMORA_DRIVE_Z. Z: is the host's root
// unless it is mapped. Drives are given by letter, in either case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dos/error.h"

namespace velmora::dos {

/// The host directory of a drive. The first request for an unmapped drive prints a hint on
/// standard error.
std::optional<std::string> drive_root(char drive);

/// The drive whose directory holds the working directory most closely, in upper case.
char current_drive();

/// The current directory of a drive, without drive or leading backslash: empty for the root, and
/// so for every drive but the current one.
Result<std::string> current_directory(char drive);

/// An absolute host path as the board would name it ("C:\vel\misc"); none when no drive holds it.
std::optional<std::string> drive_form(std::string_view host_path);

}  // namespace velmora::dos
