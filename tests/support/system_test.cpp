#include "support/system.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "harness/process.h"
#include "harness/stop_signals.h"
#include "harness/temp_drive.h"
#include "support/assertion.h"
#include "support/memory.h"
#include "support/program.h"

void velmora::fatal_no_memory() { exit_program(3); }

namespace velmora::test {
namespace {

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

/// How a run ends after a stop signal.
enum class Ending {
  kWithTheMessage,  ///< once the outermost hold is closed: the message, and 128 plus the signal
  kAtOnce,          ///< as the signal ends a process that does not catch it
  kNever,           ///< it goes on to the end, with status 0
};

TEST(StopSignal, WaitsForTheOutermostHoldEndsTheProcessOutsideOneAndStaysIgnoredIfItWas) {
  const struct {
    const char* where;
    bool ignoring;  ///< the process was started ignoring the signal
    int (*program)(Args);
    const char* output;
    Ending ending;
  } cases[] = {
      {"in nested holds", false,
       [](Args) {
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
       },
       "inner outer ", Ending::kWithTheMessage},
      {"after a hold", false,
       [](Args) {
         SignalHold hold;
         hold.end();
         print("before");
         console_flush();
         std::raise(signal_to_send);
         print(" after");
         return 0;
       },
       "before", Ending::kAtOnce},
      {"ignored, in a hold and out of it", true,
       [](Args) {
         std::raise(signal_to_send);
         SignalHold hold;
         std::raise(signal_to_send);
         hold.end();
         print("done");
         return 0;
       },
       "done", Ending::kNever},
  };
  const TempDrive drive;
  for (const NamedSignal& stop : kStopSignals) {
    for (const auto& row : cases) {
      SCOPED_TRACE(std::string(stop.id) + " " + row.where);
      signal_to_send = stop.signal;
      EXPECT_EQ(run_in_child(row.program, row.ignoring),
                row.ending == Ending::kNever ? 0 : kStatusSignalled + stop.signal);
      EXPECT_EQ(drive.read("out"),
                row.output + (row.ending == Ending::kWithTheMessage ? stop_message(stop) : ""));
    }
  }
}

/// The line of the process's status file that begins with the key ("State:"), without the key.
std::string process_status(pid_t pid, std::string_view key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(key)) return line.substr(key.size());
  }
  return {};
}

/// In a call that waits.
bool is_asleep(pid_t pid) {
  return process_status(pid, "State:").find("S (sleeping)") != std::string::npos;
}

/// A signal sent to the process and not yet taken, with the call that it broke into decided.
bool is_pending(pid_t pid, int signal) {
  return (std::stoull(process_status(pid, "ShdPnd:"), nullptr, 16) >> (signal - 1) & 1) != 0;
}

/// Waits up to ten seconds for the condition.
template <class Condition>
void await(Condition condition) {
  for (int waits = 0; !condition() && waits < 10000; ++waits) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
  await([&] { return drive.exists("out") && !drive.read("out").empty(); });
  child.send(SIGTERM);
  EXPECT_EQ(child.wait(), kStatusSignalled + SIGTERM);
  EXPECT_EQ(drive.read("out"), "Sure [y,N]? \n\nStopped by SIGTERM.\n");
  ::close(keyboard[1]);
}

constexpr int kListingLines = 20000;

TEST(StopSignal, InsideAHoldLeavesWholeTheOutputThatWaitsForRoomInAPipe) {
  std::string listing;
  for (int n = 1; n <= kListingLines; ++n) {
    listing += "Line " + std::to_string(n) + " of a long listing.\n";
  }
  const TempDrive drive;
  ASSERT_EQ(::mkfifo(drive.path("console").c_str(), S_IRUSR | S_IWUSR), 0);
  for (const NamedSignal& stop : kStopSignals) {
    SCOPED_TRACE(stop.id);
    // Opened at once, before there is a writer, and then read with waits.
    const int console = ::open(drive.path("console").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(console, 0);
    ::fcntl(console, F_SETFL, 0);
    std::fflush(stdout);
    ChildProcess child([&] {
      ::close(console);
      ::alarm(30);  // SIGALRM, should the output never end
      if (std::freopen("console", "w", stdout) == nullptr) return -1;
      // A write of up to PIPE_BUF bytes goes into a pipe whole or waits for room, so the signal
      // finds a write that has written nothing yet: it must carry on, not fail.
      std::setvbuf(stdout, nullptr, _IOFBF, PIPE_BUF);
      return run_program(0, nullptr, [](Args) {
        SignalHold hold;
        for (int n = 1; n <= kListingLines; ++n) print("Line %d of a long listing.\n", n);
        hold.end();
        return 0;
      });
    });
    // The signal comes while the pipe is full and the program waits to write more, and the pipe
    // stays full until the program has taken it: room made sooner would let the write go on.
    const int capacity = ::fcntl(console, F_GETPIPE_SZ);
    await([&] {
      int waiting = 0;
      ::ioctl(console, FIONREAD, &waiting);
      return waiting >= capacity && is_asleep(child.pid());
    });
    child.send(stop.signal);
    await([&] { return !is_pending(child.pid(), stop.signal); });

    std::string output;
    std::array<char, 16384> buffer{};
    for (ssize_t count = 0; (count = ::read(console, buffer.data(), buffer.size())) > 0;) {
      output.append(buffer.data(), static_cast<std::size_t>(count));
    }
    ::close(console);
    EXPECT_EQ(child.wait(), kStatusSignalled + stop.signal);
    EXPECT_TRUE(output == listing + stop_message(stop))
        << output.size() << " bytes, not " << listing.size() + stop_message(stop).size();
  }
}

TEST(Program, AFailedAssertionAborts) {
  EXPECT_DEATH(VELMORA_ASSERT(1 > 2), "Assertion failed: 1 > 2, file .*system_test.cpp, line");
}

}  // namespace
}  // namespace velmora::test
