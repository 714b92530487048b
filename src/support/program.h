// How a program starts and ends. A fatal error throws, so that every file is closed on the way out.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "support/console.h"

namespace velmora {

inline constexpr std::string_view kVersion = "3.01";

/// The command line, without the program's own name.
using Args = std::span<const std::string>;

/// Thrown to end the run, once its message has been printed.
struct ProgramExit {
  int status;
};

[[noreturn]] inline void exit_program(int status) { throw ProgramExit{status}; }

/// Prints the message and ends the run with status 1.
template <class... Values>
[[noreturn]] void fatal(Format<Values...> format, const Values&... values) {
  print(format, values...);
  exit_program(1);
}

/// The whole of every `main`: runs the program and returns its exit status. Running out of memory,
/// and console output that could not be written, are status 1.
int run_program(int argc, char** argv, int (*program)(Args),
                std::string_view out_of_memory_message = "Ran out of memory!\n");

}  // namespace velmora
