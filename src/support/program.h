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

/// A shell's status for a program that a signal ended: this plus the signal.
inline constexpr int kStatusSignalled = 128;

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

/// Ends the run after a stop signal (SIGINT, SIGHUP, SIGTERM) with a message and status 128 plus
/// the signal, as a shell reports a program that the signal ended.
[[noreturn]] void exit_on_stop_signal(int signal);

/// Marks where a program writes a set of the board's files that are read together. While one is
/// open, a stop signal waits: the program finishes the set, so that every file of it is whole and
/// the set is all old or all new. A question or a wait for the console still ends the run at once.
class SignalHold {
 public:
  SignalHold();
  /// Without `end`, as when a fatal error is on its way out, the hold is only closed.
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

  /// Closes the hold. When it is the outermost and a stop signal came, the run ends here.
  void end();

 private:
  bool open_ = true;
};

/// The whole of every `main`: runs the program and returns its exit status. Running out of memory,
/// and console output that could not be written, are status 1.
int run_program(int argc, char** argv, int (*program)(Args),
                std::string_view out_of_memory_message = "Ran out of memory!\n");

}  // namespace velmora
