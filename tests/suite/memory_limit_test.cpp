// No program passes off as a success, or dies of, memory that runs out: under any limit on its
// address space that lets it start at all, it does its work or ends with a message and status 1.

#include <gmock/gmock.h>

#include "suite/example_board.h"

namespace velmora::test {
namespace {

using ::testing::ContainsRegex;

#ifdef VELMORA_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr rlim_t kPage = 4096;
constexpr rlim_t kMostToTry = rlim_t{1} << 30;
constexpr int kStatusNotStarted = 127;  // the loader could not map the program's libraries

RunResult run_within(std::string_view command, rlim_t bytes) {
  return ExampleBoard::run_command(command, {.address_space_limit = bytes, .timeout_seconds = 30});
}

/// The smallest limit, to a page, under which the loader gets the program going.
rlim_t loader_needs(std::string_view command) {
  rlim_t too_little = 0;
  rlim_t enough = kMostToTry;
  while (enough - too_little > kPage) {
    const rlim_t middle = too_little + (enough - too_little) / 2;
    (run_within(command, middle).status == kStatusNotStarted ? too_little : enough) = middle;
  }
  return enough;
}

class MemoryLimit : public ::testing::TestWithParam<const char*> {};

TEST_P(MemoryLimit, EndsWithAMessageAndAFailureUnlessEverythingFitted) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer reserves far more address space than a run needs";
  const ExampleBoard board;
  board.write("vel/trkmsg.dbf", kNewTrackedMessage);
  // Scan files that say nothing was scanned, so that a run which scans nothing cannot pass.
  for (const char* area : {"lobby", "birds"}) {
    board.write(std::string("vel/msg/") + area + "/scanfile.dat", std::string(4, '\0'));
  }
  const Files before = board.files();
  ASSERT_EQ(board.run_command(GetParam()).status, 0);
  const Files whole = board.files();
  board.restore(before);

  // From what the loader needs, page by page, until a run has all that it needs.
  bool done = false;
  for (rlim_t limit = loader_needs(GetParam()); !done && limit < kMostToTry; limit += kPage) {
    board.restore(before);
    const RunResult result = run_within(GetParam(), limit);
    SCOPED_TRACE("address space of " + std::to_string(limit) + " bytes: status " +
                 std::to_string(result.status) + "\n" + result.out + result.err);
    if (result.status == 0) {
      ASSERT_TRUE(board.files() == whole);
      done = true;
    } else {
      ASSERT_EQ(result.status, 1);
      ASSERT_THAT(result.out, ContainsRegex("[Ee]rror|Can't|[Mm]em"));
    }
  }
  EXPECT_TRUE(done);
}

INSTANTIATE_TEST_SUITE_P(Programs, MemoryLimit, ::testing::ValuesIn(kBoardCommands));

}  // namespace
}  // namespace velmora::test
