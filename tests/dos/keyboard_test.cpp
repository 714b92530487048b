/*
 * Feeds bytes to the DOS layer's key reading in a forked child, whose standard input is replaced
 * by a file or a pseudo-terminal, and judges the outcome by the child's exit status. In the
 * terminal tests the parent keeps both ends open: it types on one and watches the settings of the
 * other, which belong to the terminal and not to a process. Echo going off tells it that the child
 * has prepared the terminal, and echo coming back that the settings were restored.
 */
#include "dos/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <thread>

#include "dos/signals.h"
#include "harness/process.h"
#include "harness/temp_drive.h"

namespace velmora::test {
namespace {

bool echoes(int terminal) {
  termios settings{};
  return ::tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
}

TEST(Keyboard, TakesOneByteOfAFileAndThenReportsItsEnd) {
  const TempDrive drive;
  drive.write("typed", "yn");
  ChildProcess child([] {
    ::dup2(::open("typed", O_RDONLY), STDIN_FILENO);
    // `read_input` must still get the 'n', so `read_key` may not swallow what follows the byte it
    // returns.
    return dos::read_key() == 'y' && dos::read_input() == 'n' && !dos::read_key() ? 0 : 1;
  });
  EXPECT_EQ(child.wait(), 0);
}

TEST(Keyboard, TakesAKeyFromATerminalWithoutEchoOrEnterAndRestoresIt) {
  const int keyboard = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_TRUE(keyboard >= 0 && ::grantpt(keyboard) == 0 && ::unlockpt(keyboard) == 0);
  const int terminal = ::open(::ptsname(keyboard), O_RDWR | O_NOCTTY);
  ASSERT_TRUE(echoes(terminal));
  ChildProcess child([&] {
    ::dup2(terminal, STDIN_FILENO);
    return dos::read_key().value_or('\0');
  });

  while (echoes(terminal)) std::this_thread::yield();
  // Typed without a newline, which a terminal still in line mode would go on waiting for.
  ASSERT_EQ(::write(keyboard, "y", 1), 1);
  EXPECT_EQ(child.wait(), 'y');
  EXPECT_TRUE(echoes(terminal));
  ::close(terminal);
  ::close(keyboard);
}

/// What the terminal is set to, the key typed, and what the program reads of it.
struct InterruptCase {
  const char* settings;
  void (*set)(termios&);
  char typed;
  bool stops;  ///< else the key is read as it is
};

// The second row types zero, the very value that marks a disabled key on Linux, so merely
// comparing the byte with `c_cc[VINTR]` would take it for an interrupt.
constexpr InterruptCase kInterruptCases[] = {
    {"as it comes", [](termios&) {}, '\x03', true},  // Ctrl-C, the terminal's interrupt key
    {"with no interrupt key", [](termios& t) { t.c_cc[VINTR] = _POSIX_VDISABLE; }, '\0', false},
    {"sending no signals", [](termios& t) { t.c_lflag &= ~static_cast<tcflag_t>(ISIG); }, '\x03',
     false},
};

TEST(Keyboard, TakesTheInterruptKeyAsTheSignalThatItStandsForWhereTheTerminalHasOne) {
  for (const InterruptCase& row : kInterruptCases) {
    SCOPED_TRACE(row.settings);
    const int keyboard = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_TRUE(keyboard >= 0 && ::grantpt(keyboard) == 0 && ::unlockpt(keyboard) == 0);
    const int terminal = ::open(::ptsname(keyboard), O_RDWR | O_NOCTTY);
    termios settings{};
    ASSERT_EQ(::tcgetattr(terminal, &settings), 0);
    row.set(settings);
    ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &settings), 0);
    ChildProcess child([&] {
      ::dup2(terminal, STDIN_FILENO);
      const std::optional<char> key = dos::read_key();
      const bool stopped = dos::stop_signal() == SIGINT;
      // Compared in the child, because a zero byte as exit status would look the same as no key.
      return (row.stops ? !key && stopped : key == row.typed && !stopped) ? 0 : 1;
    });

    while (echoes(terminal)) std::this_thread::yield();
    ASSERT_EQ(::write(keyboard, &row.typed, 1), 1);
    EXPECT_EQ(child.wait(), 0);
    EXPECT_TRUE(echoes(terminal));
    ::close(terminal);
    ::close(keyboard);
  }
}

}  // namespace
}  // namespace velmora::test
