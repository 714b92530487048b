/*
 * Runs `mendmark` on user files built on a scratch drive, and checks its status, its output and
 * the bytes it leaves. users() makes records that differ in their slots alone, so comparing a
 * whole file with users() of the expected slots also finds a write anywhere else.
 */
#include <gmock/gmock.h>

#include "harness/bytes.h"
#include "harness/process.h"
#include "harness/temp_drive.h"
#include "support/file.h"

namespace velmora::test {
namespace {

using ::testing::EndsWith;

constexpr std::size_t kUserSize = 460;

/// Users with these slots, and no zero bytes to hide a stray write.
std::string users(const std::vector<unsigned>& slots) {
  std::string records;
  for (const unsigned slot : slots) {
    // The slot is a 16-bit word at offset 108 of its record, so that of user 2 is at 2 * 460 + 108
    // = 1028.
    records += patched(std::string(kUserSize, 'u'), 108, word(slot));
  }
  return records;
}

TEST(Mendmark, GivesEachUserNamedTheNextSlotAboveTheHighest) {
  const TempDrive drive;
  // Slot 40000 would be negative as a signed 16-bit number. "part" is too short for a record: it
  // must neither count as a user nor get lost.
  drive.write("vel/USER.BBS", users({5, 40000, 5, 7}) + "part");

  // Arguments are taken in order, and a repeated user gets a new slot each time: user 2 goes from
  // 5 to 40001, then to 40003.
  const RunResult result = run("mendmark", {"C:\\Vel\\User.bbs", "2", "0", "2"});

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "Highest lastread pointer is 40000\n"
            "User #2 - old lastread     5 - new lastread 40001\n"
            "User #0 - old lastread     5 - new lastread 40002\n"
            "User #2 - old lastread 40001 - new lastread 40003\n");
  EXPECT_EQ(drive.read("vel/USER.BBS"), users({40002, 40000, 40003, 7}) + "part");
}

TEST(Mendmark, ReadsUserNumbersInFullAndGoesOnPastThoseThatDoNotExist) {
  const TempDrive drive;
  std::vector<unsigned> slots(40001, 57);
  drive.write("user.bbs", users(slots));

  // Cut to 16 bits, 65536 would be user 0, who exists. The twenty digits do not fit in 64 bits
  // either.
  const RunResult result =
      run("mendmark", {"user.bbs", "-1", "40001", "65536", "99999999999999999999", "40000"});

  // The status stays 1 although the last user is still updated.
  EXPECT_EQ(result.status, 1);
  const std::string unread = "Can't read user file\n";
  EXPECT_EQ(result.out, "Highest lastread pointer is 57\n" + unread + unread + unread + unread +
                            "User #40000 - old lastread    57 - new lastread    58\n");
  slots.back() = 58;
  // Compared as a bool, so that a failure does not print two strings of 18,400,460 bytes.
  EXPECT_TRUE(drive.read("user.bbs") == users(slots));
}

TEST(Mendmark, RefusesASlotBeyondSixteenBits) {
  const TempDrive drive;
  // User 0 takes 65535, the last 16-bit value, so user 1 must keep slot 2 and not wrap round to 0.
  drive.write("user.bbs", users({1, 2, 65534}));
  const RunResult result = run("mendmark", {"user.bbs", "0", "1"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, EndsWith("User #1 - old lastread     2 - no lastread slot is left!\n"));
  EXPECT_EQ(drive.read("user.bbs"), users({65535, 2, 65534}));
}

TEST(Mendmark, ReportsEachFailureWithStatus1) {
  const TempDrive drive;
  const std::string records = users(std::vector<unsigned>(40, 3));
  drive.write("user.bbs", records);
  drive.write("locked.bbs", records);
  drive.write("empty.bbs", "");
  File other("locked.bbs", kOpenReadWrite);
  // The lock covers one byte of the last record, so the search for the highest slot fails before a
  // user is updated.
  ASSERT_TRUE(other.lock(39 * kUserSize, 1));
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"user.bbs"}, "Usage:\n  mendmark <userbbs_path> <user#> [<user#> ...]\n"},
      {{"missing.bbs", "0"}, "Error opening user file!\n"},
      {{"empty.bbs", "0"}, "Highest lastread pointer is 0\nCan't read user file\n"},
      {{"locked.bbs", "0"}, "Can't read user file\n"},
      {{"user.bbs", "0"}, "new lastread     4\nCan't write user file!\n"},
      {{"user.bbs", "0", "39"}, "Can't write user file!\n"},
  };
  for (const auto& [args, message] : cases) {
    // With a limit of 0 the tool can read but not write, hence the unchanged records at the end.
    const RunResult result = run("mendmark", args, {.file_size_limit = 0});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith(message));
  }
  EXPECT_EQ(drive.read("user.bbs"), records);
}

}  // namespace
}  // namespace velmora::test
