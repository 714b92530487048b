// The ways in which a file ends the run.
#pragma once

#include <string_view>

#include "support/program.h"

namespace velmora::langc {

inline constexpr Format<std::string_view> kOpenError = "Fatal error opening '%s'!  Aborting...\n";

[[noreturn]] inline void lc_fatal_open(std::string_view name) { fatal(kOpenError, name); }

[[noreturn]] inline void lc_fatal_read(std::string_view name) {
  fatal("\nFatal error reading '%s'!  Aborting...\n", name);
}

/// For a parameter file that is there but could not be opened to be updated.
[[noreturn]] inline void lc_fatal_update(std::string_view name) {
  fatal("\nError opening '%s' for write!  The PRM file has not been updated.\n", name);
}

[[noreturn]] inline void lc_fatal_write(std::string_view name) {
  fatal("\nFatal error writing '%s'!  Aborting...\n", name);
}

}  // namespace velmora::langc
