// No program passes off as a success what a full disk has cut short.

#include <gmock/gmock.h>

#include "suite/example_board.h"

namespace velmora::test {
namespace {

using ::testing::ContainsRegex;

class FullDisk : public ::testing::TestWithParam<BoardRun> {};

TEST_P(FullDisk, EndsWithAMessageAndAFailureUnlessEveryByteFitted) {
  const BoardRun& run = GetParam();
  const ExampleBoard board;
  board.write("vel/trkmsg.dbf", kNewTrackedMessage);
  if (run.after != nullptr) kill_leaving(board, *run.after);
  const Files before = board.files();
  ASSERT_EQ(board.run_command(run.command).status, 0);
  const Files whole = board.files();

  for (const rlim_t room : {0U, 3U, 50U, 300U, 1000U, 1500U, 4000U}) {
    board.restore(before);
    const RunResult result = board.run_command(run.command, {.file_size_limit = room});
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes in a file:\n" + result.out);
    // What a run that finishes another has left may be renames alone, which take no room.
    if (result.status == 0 && (room != 0 || run.after != nullptr)) {
      EXPECT_TRUE(board.files() == whole);
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_THAT(result.out, ContainsRegex("[Ee]rror|Can't"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, FullDisk, ::testing::ValuesIn(board_runs()));

}  // namespace
}  // namespace velmora::test
