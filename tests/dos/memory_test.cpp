// A program that cannot have the memory it needs says so, and ends with status 1: never with a
// signal, nor with another message, however little there is to be had.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "harness/process.h"
#include "harness/temp_drive.h"

namespace velmora::test {
namespace {

constexpr rlim_t kStep = 8 * 1024;
constexpr int kLoaderFailed = 127;  // the host's loader, before any code of ours has run
constexpr std::string_view kRanOut = "Ran out of memory!\n";

/// The status of the program run with no arguments under the address-space limit, and what it
/// printed.
std::pair<int, std::string> run_limited(const std::string& program, rlim_t limit) {
  const std::string path = std::string(VELMORA_BIN_DIR) + "/" + program;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int output = ::open("out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    ::close(STDIN_FILENO);
    const rlimit bounds{limit, limit};
    ::setrlimit(RLIMIT_AS, &bounds);
    ::execl(path.c_str(), path.c_str(), nullptr);
    ::_exit(126);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::string out;
  if (const int input = ::open("out", O_RDONLY); input >= 0) {
    char buffer[256];
    for (ssize_t count; (count = ::read(input, buffer, sizeof buffer)) > 0;)
      out.append(buffer, count);
    ::close(input);
  }
  return {WIFSIGNALED(status) ? kStatusSignalled + WTERMSIG(status) : WEXITSTATUS(status), out};
}

TEST(Memory, JustAboveWhatTheLoaderNeedsEveryShortageIsAMessageAndStatus1) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own reserve does not fit under such a limit";
#endif
  const TempDrive drive;
  // Without arguments each ends with status 1 whenever memory is enough, with a message of its own:
  // how it is used, or that there is no parameter file to be had.
  for (const char* program : {"ringtally", "kivett"}) {
    SCOPED_TRACE(program);
    const auto [unlimited_status, unlimited_out] = run_limited(program, RLIM_INFINITY);
    ASSERT_EQ(unlimited_status, 1);
    // The least limit under which the loader gets as far as our code.
    rlim_t low = kStep;
    rlim_t high = rlim_t{256} << 20;
    ASSERT_NE(run_limited(program, high).first, kLoaderFailed);
    while (high - low > kStep) {
      const rlim_t middle = (low + high) / 2;
      (run_limited(program, middle).first == kLoaderFailed ? low : high) = middle;
    }
    bool ran_short = false;
    for (rlim_t limit = high; limit < high + 60 * kStep; limit += kStep) {
      const auto [status, out] = run_limited(program, limit);
      if (status == kLoaderFailed) continue;
      EXPECT_EQ(status, 1) << limit << ": " << out;
      if (out == unlimited_out) continue;
      // What was printed before memory ran out is the start of what a whole run prints.
      ran_short = true;
      EXPECT_TRUE(out.ends_with(kRanOut) &&
                  unlimited_out.starts_with(out.substr(0, out.size() - kRanOut.size())))
          << limit << ": " << out;
    }
    EXPECT_TRUE(ran_short) << "no limit was tight enough to try";
  }
}

}  // namespace
}  // namespace velmora::test
