#include "support/system.h"

#include <gmock/gmock.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "harness/process.h"
#include "harness/temp_drive.h"
#include "support/assertion.h"
#include "support/memory.h"
#include "support/program.h"

void velmora::fatal_no_memory() { exit_program(3); }

namespace velmora::test {
namespace {

using ::testing::StartsWith;

TEST(System, SmallServices) {
  EXPECT_EQ(sys_raise_handles(20), 101);
  EXPECT_EQ(sys_raise_handles(150), 150);

  i16 words[] = {5, -1, 300, 5, 0};
  sort_words(words);
  EXPECT_THAT(words, ::testing::ElementsAre(-1, 0, 5, 5, 300));

  std::string text = "0123456789...";
  sys_far_move(bytes_of(text).subspan(3), bytes_of(text).first(10));
  EXPECT_EQ(text, "0120123456789");

  EXPECT_THROW(mem_calloc_or_die(std::numeric_limits<std::size_t>::max()), ProgramExit);
}

TEST(Program, EveryWayOfFailingHasAMessageAndAStatus) {
  const struct {
    int (*program)(Args);
    const char* console;
    int status;
    const char* output;
  } cases[] = {
      {[](Args) -> int { fatal("Error %d!\n", 7); }, "out", 1, "Error 7!\n"},
      {[](Args) -> int { exit_program(255); }, "out", 255, ""},
      {[](Args) -> int { throw std::bad_alloc(); }, "out", 1, "Ran out of memory!\n"},
      {[](Args) { return print("lost"), 0; }, "/dev/full", 1, ""},
  };
  const TempDrive drive;
  for (const auto& row : cases) {
    drive.write("out", "");
    std::fflush(stdout);
    ChildProcess child([&] {
      return std::freopen(row.console, "w", stdout) != nullptr
                 ? run_program(0, nullptr, row.program)
                 : -1;
    });
    EXPECT_EQ(child.wait(), row.status);
    EXPECT_EQ(drive.read("out"), row.output);
  }
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

/// For the programs below, which cannot capture it: set before the child is forked.
int signal_to_send = 0;

/// Runs the program in a child whose console is the file "out"; gives its status.
int run_in_child(int (*program)(Args), bool ignoring = false) {
  std::fflush(stdout);
  ChildProcess child([&] {
    if (ignoring) std::signal(signal_to_send, SIG_IGN);
    return std::freopen("out", "w", stdout) != nullptr ? run_program(0, nullptr, program) : -1;
  });
  return child.wait();
}

TEST(StopSignal, WaitsForTheOutermostHoldAndThenEndsTheRunWithAMessage) {
  const TempDrive drive;
  for (const int signal : kStopSignals) {
    signal_to_send = signal;
    EXPECT_EQ(run_in_child([](Args) {
                SignalHold outer;
                SignalHold inner;
                std::raise(signal_to_send);
                std::raise(SIGTERM);  // a second one changes nothing
                print("inner ");
                inner.end();
                print("outer ");
                outer.end();
                print("after");
                return 0;
              }),
              kStatusSignalled + signal);
    EXPECT_THAT(drive.read("out"), StartsWith("inner outer \n\nStopped by "));
  }
  EXPECT_EQ(drive.read("out"), "inner outer \n\nStopped by a hangup (SIGHUP).\n");
}

TEST(StopSignal, OutsideEveryHoldEndsTheProcessAtOnce) {
  const TempDrive drive;
  for (const int signal : kStopSignals) {
    signal_to_send = signal;
    EXPECT_EQ(run_in_child([](Args) {
                SignalHold hold;
                hold.end();
                print("before");
                console_flush();
                std::raise(signal_to_send);
                print(" after");
                return 0;
              }),
              kStatusSignalled + signal);
    EXPECT_EQ(drive.read("out"), "before");
  }
}

TEST(StopSignal, StaysIgnoredWhenTheProcessWasStartedIgnoringIt) {
  const TempDrive drive;
  for (const int signal : kStopSignals) {
    signal_to_send = signal;
    const auto program = [](Args) {
      std::raise(signal_to_send);
      SignalHold hold;
      std::raise(signal_to_send);
      hold.end();
      print("done");
      return 0;
    };
    EXPECT_EQ(run_in_child(program, true), 0);
    EXPECT_EQ(drive.read("out"), "done");
  }
}

TEST(StopSignal, EndsAWaitForTheConsoleAtOnceInsideAHold) {
  const TempDrive drive;
  std::array<int, 2> keyboard{};  // input that never comes, and never ends
  ASSERT_EQ(::pipe(keyboard.data()), 0);
  std::fflush(stdout);
  ChildProcess child([&] {
    ::dup2(keyboard[0], STDIN_FILENO);
    ::alarm(30);  // SIGALRM, should the wait go on
    if (std::freopen("out", "w", stdout) == nullptr) return -1;
    return run_program(0, nullptr, [](Args) {
      SignalHold hold;
      print("Sure [y,N]? ");
      const std::optional<std::string> answer = console_read_line(10);
      print("answered");
      hold.end();
      return answer ? 0 : 2;
    });
  });
  ::close(keyboard[0]);
  const auto asked = [&] { return drive.exists("out") && !drive.read("out").empty(); };
  for (int waits = 0; !asked() && waits < 10000; ++waits) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  child.send(SIGTERM);
  EXPECT_EQ(child.wait(), kStatusSignalled + SIGTERM);
  EXPECT_EQ(drive.read("out"), "Sure [y,N]? \n\nStopped by SIGTERM.\n");
  ::close(keyboard[1]);
}

TEST(Program, AFailedAssertionAborts) {
  EXPECT_DEATH(VELMORA_ASSERT(1 > 2), "Assertion failed: 1 > 2, file .*system_test.cpp, line");
}

}  // namespace
}  // namespace velmora::test
