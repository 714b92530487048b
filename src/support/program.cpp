#include "support/program.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <new>
#include <vector>

#include "dos/process.h"
#include "dos/signals.h"

namespace velmora {
namespace {

std::string_view name_of_stop_signal(int signal) {
  switch (signal) {
    case SIGINT: return "Ctrl-C (SIGINT)";
    case SIGHUP: return "a hangup (SIGHUP)";
    default: return "SIGTERM";
  }
}

}  // namespace

void exit_on_stop_signal(int signal) {
  print("\n\nStopped by %s.\n", name_of_stop_signal(signal));
  exit_program(kStatusSignalled + signal);
}

SignalHold::SignalHold() { dos::hold_stop_signals(); }

SignalHold::~SignalHold() {
  if (open_) dos::release_stop_signals();
}

void SignalHold::end() {
  open_ = false;
  if (const int signal = dos::release_stop_signals(); signal != 0) exit_on_stop_signal(signal);
}

int run_program(int argc, char** argv, int (*program)(Args),
                std::string_view out_of_memory_message) {
  int status = 1;
  // Too short of memory even to throw: the program is not begun.
  if (!dos::prepare_process()) {
    print_text(out_of_memory_message);
  } else {
    try {
      status = program(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    } catch (const ProgramExit& exit) {
      status = exit.status;
    } catch (const std::bad_alloc&) {
      print_text(out_of_memory_message);
    }
  }
  if (console_flush()) return status;
  std::fputs("Error writing to standard output!\n", stderr);
  return std::max(status, 1);
}

}  // namespace velmora
