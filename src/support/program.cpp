#include "support/program.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "dos/process.h"

namespace velmora {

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
