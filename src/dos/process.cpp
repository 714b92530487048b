#include "dos/process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace velmora::dos {

void prepare_process() {
  // Neither a file-size limit nor `gralt vel | head` may stop a program halfway through a file.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);

  // A standard descriptor that was left closed would go to the first file opened.
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(descriptor, F_GETFD) < 0) ::open("/dev/null", O_RDWR);
  }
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
