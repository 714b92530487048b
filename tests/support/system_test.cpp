#include "support/system.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <limits>

#include "harness/process.h"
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

TEST(Program, AFailedAssertionAborts) {
  EXPECT_DEATH(VELMORA_ASSERT(1 > 2), "Assertion failed: 1 > 2, file .*system_test.cpp, line");
}

}  // namespace
}  // namespace velmora::test
