#include <gmock/gmock.h>

#include "harness/process.h"
#include "support/file.h"
#include "users/user_bytes.h"

namespace velmora::test {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

const std::string kBanner = "\nFOLKSHIFT  Velmora User File Conversion Utility, Version 3.01.\n\n";
const std::string kHeading =
    "Name                  City                      Priv   Lread\n"
    "--------------------- ------------------------- ------ -----\n";

std::string renumbered(const std::string& record, unsigned slot) {
  return with(record, {{108, word(slot)}, {161, byte(23)}});
}

class InPlace : public ::testing::Test {
 protected:
  const TempDrive drive;
};

TEST_F(InPlace, AnInvalidArgumentEndsTheRunWhereItStands) {
  const RunResult bare = run("folkshift");
  EXPECT_EQ(bare.status, 1);
  ASSERT_THAT(bare.out, StartsWith(kBanner + "Command-line format:\n\n  FOLKSHIFT [[-x...]\n\n"));
  const std::string usage = bare.out.substr(kBanner.size());

  for (const std::string invalid : {"-x", "sl", "-", ""}) {
    write_pair(drive, user("Ann", "Fox"));
    const RunResult result = run("folkshift", {"/Long", invalid, "-s"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kBanner + "Record 0001\r\nDone!\n\aInvalid command-line parameter:  `" +
                              invalid + "'!\n" + usage);
    expect_pair(drive, renumbered(user("Ann", "Fox"), 0));
  }
}

TEST_F(InPlace, SwapKeepsNamesakesAndMirroredUsersApart) {
  write_pair(drive, user("Ann", "Fox", '0') + user("Fox", "Ann", '1') + user("Fox", "Ann", '2') +
                        user("Bob", "", '3'));
  const RunResult result = run("folkshift", {"-s"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kBanner +
                            "Updating user 'Ann' (Fox)\nUpdating user 'Fox' (Ann)\n"
                            "Updating user 'Fox' (Ann)\nUpdating user 'Bob' ()\n"
                            "Record 0004\r\nDone!\n");
  expect_pair(drive, user("Fox", "Ann", '0') + user("Ann", "Fox", '1') + user("Ann", "Fox", '2') +
                         user("Bob", "", '3'));
}

TEST_F(InPlace, SwapLeavesANameTooLongForAnAliasAndTheRunGoesOn) {
  const std::string fits(20, 'f');
  const std::string too_long(21, 't');
  write_pair(drive, user(too_long, "Owl") + user(fits, "Elk") + user(too_long, ""));
  const RunResult result = run("folkshift", {"-s", "-l"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, ::testing::HasSubstr("(Owl)\nError updating user 'Owl'!\nUpdating"));
  EXPECT_THAT(result.out, EndsWith("()\nRecord 0003\r\nDone!\nRecord 0003\r\nDone!\n"));
  expect_pair(drive, renumbered(user(too_long, "Owl"), 0) + renumbered(user("Elk", fits), 1) +
                         renumbered(user(too_long, ""), 2));
}

TEST_F(InPlace, RenumbersEveryRecordAndReportsProgress) {
  std::string before;
  std::string after;
  for (unsigned i = 0; i < 70; ++i) {
    const std::string namesake = user("Ann", "Fox", static_cast<char>('0' + i));
    before += namesake;
    after += renumbered(namesake, i);
  }
  drive.write("user.bbs", before);
  drive.write("user.idx", "short");
  EXPECT_EQ(run("folkshift", {"-L"}).out,
            kBanner + "Record 0032\rRecord 0064\rRecord 0070\r\nDone!\n");
  expect_pair(drive, after);
}

TEST_F(InPlace, RenumbersOnlyAFileWhoseUsersAllHaveASlotOfTheirOwn) {
  constexpr unsigned kSlots = 65536;
  std::string before;
  std::string after;
  for (unsigned i = 0; i < kSlots; ++i) {
    const std::string one = user("Ann", "Fox", static_cast<char>('0' + i % 64));
    before += one;
    after += renumbered(one, i);
  }
  const std::string one_more = before + user("Bob", "");
  write_pair(drive, one_more);
  const RunResult refused = run("folkshift", {"-l"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out,
            kBanner + "Error!  No lastread slot is left for user #65536!  Aborting...\n");
  expect_pair(drive, one_more);

  write_pair(drive, before);
  EXPECT_EQ(run("folkshift", {"-l"}).status, 0);
  expect_pair(drive, after);
}

TEST_F(InPlace, RecomputesLevelsFromClasses) {
  const std::pair<int, unsigned> levels[] = {{0, 10},     {4, 50}, {8, 90},     {9, 9},  {10, 100},
                                             {11, 65535}, {-2, 0}, {-1, 65535}, {12, 12}};
  std::string before;
  std::string after;
  for (const auto& [priv_class, level] : levels) {
    const std::string stored = word(static_cast<u16>(priv_class));
    const std::string one = with(user("Ann", ""), {{140, stored}, {180, stored}, {190, "\xFB"}});
    const std::string both = patched(one, 190, "\x04");
    before += one + both;
    after += patched(one, 404, word(level)) + with(both, {{180, word(level)}, {404, word(level)}});
  }
  write_pair(drive, before);
  EXPECT_EQ(run("folkshift", {"-3"}).status, 0);
  expect_pair(drive, after);
}

TEST_F(InPlace, ListsFromTheUserWhoseNameAndAliasAreBothTheText) {
  const auto listed = [](const char* name, const char* alias, const char* city, unsigned number) {
    return with(user(name, alias),
                {{36, field(city, 36)}, {108, word(number)}, {404, word(number)}});
  };
  write_pair(drive, listed("Smith", "Fox", "Ayr", 1) + listed("Smith", "smith", "Ely", 2) +
                        listed("Wilhelmina Featherstonehaugh", "", "Saint Mary in the Marsh, Kent",
                               65535));
  const std::string first = "Smith                 Ayr                       1      1\n";
  const std::string rest =
      "Smith                 Ely                       2      2\n"
      "Wilhelmina Feathersto Saint Mary in the Marsh,  65535  -1\n";
  EXPECT_EQ(run("folkshift", {"-d"}).out, kBanner + kHeading + first + rest);
  EXPECT_EQ(run("folkshift", {"-dSMITH"}).out, kBanner + kHeading + rest);
  EXPECT_EQ(run("folkshift", {"-dFox"}).out, kBanner + kHeading);
}

TEST_F(InPlace, AMissingFileIsFatalAndAnEmptyOneOnlyToTheLevels) {
  const struct {
    const char* action;
    const char* missing;
    std::string empty;
    int empty_status;
  } cases[] = {
      {"-s", "Error opening USER.DB for read/write!  Aborting...\n", "Record 0000\r\nDone!\n", 0},
      {"-l", "Error opening USER.DB for read/write!  Aborting...\n", "Record 0000\r\nDone!\n", 0},
      {"-3", "Error opening user.bbs for write!\n", "Error attemping user find\n", 1},
      {"-d", "Error opening USER.DB for read!\n", kHeading, 0},
  };
  for (const auto& [action, missing, empty, empty_status] : cases) {
    RunResult result = run("folkshift", {action});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kBanner + missing);

    drive.write("user.bbs", "");
    result = run("folkshift", {action});
    EXPECT_EQ(result.status, empty_status);
    EXPECT_EQ(result.out, kBanner + empty);
    drive.remove("user.bbs");
  }
}

TEST_F(InPlace, ARecordThatCannotBeRewrittenIsReportedAndStaysWhole) {
  const std::string records = user("Ann", "Fox") + user("Bob", "Owl");
  const std::pair<const char*, const char*> cases[] = {
      {"-s", "Error updating user 'Fox'!\nUpdating user 'Bob' (Owl)\nError updating user 'Owl'!\n"},
      {"-l", "Error updating user record for \"Ann\"!\nError updating user record for \"Bob\"!\n"},
      {"-3", "Error writing record for 'Ann'\nError writing record for 'Bob'\n"},
  };
  write_pair(drive, records);
  for (const auto& [action, messages] : cases) {
    // The write stops between the first record's name and its alias.
    const RunResult result = run("folkshift", {action}, {.file_size_limit = 50});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith(messages + std::string("Record 0002\r\nDone!\n")));
    expect_pair(drive, records);
  }
}

TEST_F(InPlace, AReadErrorIsNotTheEndOfTheFile) {
  write_pair(drive, numbered_users(20));
  File other("user.bbs", kOpenReadWrite);
  ASSERT_TRUE(other.lock(19 * kUserSize, 1));
  for (const char* action : {"-l", "-d"}) {
    const RunResult result = run("folkshift", {action});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith("Error reading USER.BBS!  Aborting...\n"));
  }
}

}  // namespace
}  // namespace velmora::test
