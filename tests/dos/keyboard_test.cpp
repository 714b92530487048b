#include "dos/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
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
  ASSERT_EQ(::write(keyboard, "y", 1), 1);
  EXPECT_EQ(child.wait(), 'y');
  EXPECT_TRUE(echoes(terminal));
  ::close(terminal);
  ::close(keyboard);
}

TEST(Keyboard, TakesTheInterruptKeyAsTheSignalThatItStandsFor) {
  const int keyboard = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_TRUE(keyboard >= 0 && ::grantpt(keyboard) == 0 && ::unlockpt(keyboard) == 0);
  const int terminal = ::open(::ptsname(keyboard), O_RDWR | O_NOCTTY);
  ChildProcess child([&] {
    ::dup2(terminal, STDIN_FILENO);
    return !dos::read_key() && dos::stop_signal() == SIGINT ? 0 : 1;
  });

  while (echoes(terminal)) std::this_thread::yield();
  ASSERT_EQ(::write(keyboard, "\x03", 1), 1);  // Ctrl-C, the terminal's interrupt key
  EXPECT_EQ(child.wait(), 0);
  EXPECT_TRUE(echoes(terminal));
  ::close(terminal);
  ::close(keyboard);
}

}  // namespace
}  // namespace velmora::test
