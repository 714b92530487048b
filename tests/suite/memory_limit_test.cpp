// No program passes off as a success, or dies of, memory that runs out: under any limit on its
// address space that lets it start at all, it does its work or ends with status 1 and the message
// for memory that ran out.

#include <gmock/gmock.h>

#include <algorithm>

#include "suite/example_board.h"

namespace velmora::test {
namespace {

#ifdef VELMORA_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr rlim_t kPage = 4096;
constexpr rlim_t kMostToTry = rlim_t{1} << 30;
constexpr int kStatusNotStarted = 127;  // the loader could not map the program's libraries

constexpr const char* kRanOut = "Ran out of memory!\n";

/// What a program prints last when memory runs out under it.
struct Row {
  const char* command;
  const char* out_of_memory;
  /// The program's message for a failure of its own that memory running out brings about, where
  /// that message is the right one.
  const char* also = nullptr;
};

// To find a name in a directory without regard to case, the DOS layer lists the directory. The
// host needs memory for that, and without it the DOS call fails with error 8 (insufficient
// memory), which a program reports as the failure of the call.
constexpr Row kRows[] = {
    {"gralt vel -x -2a -u", "\aRan out of memory!\n"},
    {"gralt vel -m", "\aRan out of memory!\n"},
    {"zando lang/english -p -s -d", "Not enough memory to process language file.  Aborting...\n"},
    {"morvec misc/welcome", "    Ran out of memory!\n"},
    // The output's directory could not be listed, so the output could not be created.
    {"cevrom misc/welcome again", kRanOut, "Error opening `AGAIN.QSF' for write!\n"},
    {"pixtran misc/logo", kRanOut},
    {"pixblit misc/logo", kRanOut},
    {"kivett all -c", kRanOut},
    // The new user file's directory could not be listed, so the file could not be created.
    {"folkshift -q", kRanOut, "Error opening USER.DB for write!  Aborting...\n"},
    {"folkshift -l", kRanOut},
    // The database reports memory that ran out within an operation as that operation's failure.
    {"ledgin", kRanOut, "Can't open tracking database!\n"},
    {"ledgout -", kRanOut, "Can't open tracking database!\n"},
    // The area's directory could not be listed: the message-base interface gives that as an open
    // that failed (error 3), and without the area there are no pointers to set.
    {"pinlast msg/lobby 400", kRanOut,
     "Error!  Can't open message area msg/lobby!\n"
     "(use \"$d:path\\areaname\" for Vortel-format areas!)\n"},
    {"mendmark user.bbs 1 3", kRanOut},
    {"ringtally 1 5", kRanOut},
};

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

/// True when the output is the start of a whole run's, and then one of the messages.
bool ends_with_one_of(std::string_view out, std::string_view whole_out, const Row& row) {
  return std::ranges::any_of(std::initializer_list{row.out_of_memory, row.also}, [&](auto message) {
    return message != nullptr && out.ends_with(message) &&
           whole_out.starts_with(out.substr(0, out.size() - std::string_view(message).size()));
  });
}

class MemoryLimit : public ::testing::TestWithParam<BoardRun> {};

TEST_P(MemoryLimit, EndsWithTheMessageForMemoryAndAFailureUnlessEverythingFitted) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer reserves far more address space than a run needs";
  const char* const command = GetParam().command;
  const auto row = std::ranges::find(kRows, std::string_view(command), &Row::command);
  ASSERT_NE(row, std::end(kRows)) << "no row says what this program prints";
  const ExampleBoard board;
  board.write("vel/trkmsg.dbf", kNewTrackedMessage);
  // Scan files that say nothing was scanned, so that a run which scans nothing cannot pass.
  for (const char* area : {"lobby", "birds"}) {
    board.write(std::string("vel/msg/") + area + "/scanfile.dat", std::string(4, '\0'));
  }
  if (GetParam().after != nullptr) kill_leaving(board, *GetParam().after);
  const Files before = board.files();
  const RunResult whole_run = board.run_command(command);
  ASSERT_EQ(whole_run.status, 0);
  const Files whole = board.files();
  board.restore(before);

  // From what the loader needs, page by page, until a run has all that it needs.
  bool done = false;
  for (rlim_t limit = loader_needs(command); !done && limit < kMostToTry; limit += kPage) {
    board.restore(before);
    const RunResult result = run_within(command, limit);
    SCOPED_TRACE("address space of " + std::to_string(limit) + " bytes: status " +
                 std::to_string(result.status) + "\n" + result.out + result.err);
    if (result.status == 0) {
      ASSERT_TRUE(board.files() == whole);
      done = true;
    } else {
      ASSERT_EQ(result.status, 1);
      ASSERT_TRUE(ends_with_one_of(result.out, whole_run.out, *row));
    }
  }
  EXPECT_TRUE(done);
}

INSTANTIATE_TEST_SUITE_P(Programs, MemoryLimit, ::testing::ValuesIn(board_runs()));

}  // namespace
}  // namespace velmora::test
