/*
 * Runs `ringtally` on statistics files and checks that it shows or replaces the 32-bit counter
 * after the first byte and leaves the rest alone. The first argument is a task number, which picks
 * the file by its two hexadecimal digits; a second one is the new count.
 */
#include <gmock/gmock.h>

#include "harness/bytes.h"
#include "harness/process.h"
#include "harness/temp_drive.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;

const std::string kBanner = "\nRINGTALLY  Number-of-calls fudging utility, Version 3.01.\n\n";

/// Longer than the part that RINGTALLY knows, and with no zero bytes to hide a stray write.
std::string statistics(std::uint32_t calls) { return "v" + dword(calls) + std::string(90, 's'); }

TEST(Ringtally, PatchesOnlyTheCounterWhateverTheCaseOfTheName) {
  const TempDrive drive;
  // Task 10 is 0A in hexadecimal. The mixed case must be found as it is, and the list at the end
  // shows that no second file was made under another spelling.
  drive.write("BbStat0A.bbs", statistics(70000));

  // 4000000000 is beyond a signed 32-bit number, so the counter has to be read and printed as
  // unsigned.
  const RunResult result = run("ringtally", {"10", "4000000000"});

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            kBanner + "Current value = 70000 calls.\nNew value     = 4000000000 calls.\nDone!\n");
  EXPECT_EQ(drive.read("BbStat0A.bbs"), statistics(4000000000));
  EXPECT_THAT(drive.list(), ElementsAre("BbStat0A.bbs"));
}

TEST(Ringtally, OnlyShowsTheCounterUnlessGivenExactlyTwoArguments) {
  const TempDrive drive;
  drive.write("bbstat00.bbs", statistics(7));
  // Three arguments count as a request to show the value: the 1 is not written.
  for (const auto& args : {std::vector<std::string>{"0"}, {"0", "1", "2"}}) {
    EXPECT_EQ(run("ringtally", args).out, kBanner + "Current value = 7 calls.\nDone!\n");
    EXPECT_EQ(drive.read("bbstat00.bbs"), statistics(7));
  }
}

TEST(Ringtally, ReportsEachFailureWithStatus1) {
  const TempDrive drive;
  // The counter itself is there in these 66 bytes, but the file must still be refused and left as
  // it is.
  drive.write("bbstat01.bbs", statistics(7).substr(0, 66));
  drive.write("bbstat02.bbs", statistics(7));
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "Omit <num_calls> to display the current value\n"},
      {{"255"},
       "preliminary BBSTATff.BBS file (while using the appropriate task number),\n"
       "and then re-run RINGTALLY.\n"},
      {{"1", "9"}, "Error!  `BBSTAT01.BBS' is too short to be a statistics file.\n"},
      {{"2", "9"}, "Error writing `BBSTAT02.BBS'!\n"},
  };
  for (const auto& [args, message] : cases) {
    // The limit of 0 matters to the last case alone, as the others fail before they write.
    const RunResult result = run("ringtally", args, {.file_size_limit = 0});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith(message));
  }
  EXPECT_EQ(drive.read("bbstat01.bbs"), statistics(7).substr(0, 66));
}

}  // namespace
}  // namespace velmora::test
