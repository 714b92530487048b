#include "dos/process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <new>

#include "dos/signals.h"

namespace velmora::dos {
namespace {

// Memory held back for the moments when there is no more. The exception that reports it needs a
// little, and under a tight limit the runtime may have found none for its own reserve before
// `main`; then the first failure would end the process with a signal. Each failure gives back a
// piece.
constexpr std::size_t kReservePieceSize = 8192;
std::array<void*, 4> reserve{};
std::size_t pieces_held = 0;

[[noreturn]] void give_back_reserve() {
  if (pieces_held > 0) std::free(reserve[--pieces_held]);
  throw std::bad_alloc();
}

bool hold_reserve() {
  for (; pieces_held < reserve.size(); ++pieces_held) {
    reserve[pieces_held] = std::malloc(kReservePieceSize);
    if (reserve[pieces_held] == nullptr) return false;
  }
  std::set_new_handler(give_back_reserve);
  return true;
}

}  // namespace

bool prepare_process() {
  // Neither a file-size limit nor `gralt vel | head` may stop a program halfway through a file.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  catch_stop_signals();

  // A standard descriptor that was left closed would go to the first file opened.
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(descriptor, F_GETFD) < 0) ::open("/dev/null", O_RDWR);
  }
  return hold_reserve();
}

int raise_handle_limit(int wanted) {
  const auto needed = static_cast<rlim_t>(wanted);
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= needed) return wanted;
  const rlimit raised{std::min(needed, limit.rlim_max), limit.rlim_max};
  return static_cast<int>(::setrlimit(RLIMIT_NOFILE, &raised) == 0 ? raised.rlim_cur
                                                                   : limit.rlim_cur);
}

}  // namespace velmora::dos
