#include "dos/keyboard.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "dos/signals.h"

namespace velmora::dos {

std::optional<char> read_input() {
  char byte = 0;
  for (;;) {
    if (!await_input(STDIN_FILENO)) return std::nullopt;
    const ssize_t count = ::read(STDIN_FILENO, &byte, 1);
    if (count == 1) return byte;
    if (count == 0 || errno != EINTR) return std::nullopt;
  }
}

std::optional<char> read_key() {
  termios cooked{};
  if (::tcgetattr(STDIN_FILENO, &cooked) != 0) return read_input();

  // The interrupt key is read like any other and acted on afterwards, so that it cannot leave the
  // terminal without echo. It counts as SIGINT sent during the wait.
  termios raw = cooked;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  const std::optional<char> key = read_input();
  ::tcsetattr(STDIN_FILENO, TCSANOW, &cooked);
  // A terminal whose interrupt key is turned off, or that sends no signals at all, has none.
  const bool interrupts = (cooked.c_lflag & ISIG) != 0 && cooked.c_cc[VINTR] != _POSIX_VDISABLE;
  if (!interrupts || key != static_cast<char>(cooked.c_cc[VINTR])) return key;
  record_stop_signal(SIGINT);
  return std::nullopt;
}

}  // namespace velmora::dos
