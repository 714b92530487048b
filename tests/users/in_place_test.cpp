/*
 * Runs folkshift as a process of its own against user.bbs and user.idx on a temporary drive, then
 * compares its exit status, its printed text and the bytes it leaves. The expected bytes come from
 * the same record helpers that build the input, so a comparison covers whole records, including
 * the bytes a switch must not touch. The expected index is computed from the expected records, so
 * a swapped name has to reach user.idx as well. The later tests cap the file size or kill the run
 * at a chosen write, and check that the next run neither loses a change nor makes it twice.
 */
#include <gmock/gmock.h>

#include <csignal>
#include <functional>

#include "harness/process.h"
#include "support/file.h"
#include "users/user_bytes.h"
#include "users/user_record.h"

namespace velmora::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string kBanner = "\nFOLKSHIFT  Velmora User File Conversion Utility, Version 3.01.\n\n";
// The dashes give the column widths: 21 for the name, 25 for the city, then 6 and 5 for the two
// numbers. The listing test expects longer text to be cut to its column.
const std::string kHeading =
    "Name                  City                      Priv   Lread\n"
    "--------------------- ------------------------- ------ -----\n";

// Neither offset lies in the name or alias field, so renumbering leaves the index entries of the
// record as they were.
std::string renumbered(const std::string& record, unsigned slot) {
  return with(record, {{108, word(slot)}, {161, byte(23)}});
}

/// User number i, whom each of -s, -l and -3 changes, and would change again: class 0 and a
/// second level of 0 give levels of 10, and 10 as a class is 100.
std::string changeable(int i) {
  return with(user("Caller Number" + std::to_string(i), "Al" + std::to_string(i)),
              {{140, word(0)}, {180, word(0)}, {190, byte(kPrivilege2IsLevel)}});
}

/// What the switch makes of that user.
std::string changed(std::string_view action, int i) {
  const std::string one = changeable(i);
  if (action == "-s") {
    // The two fields differ in size, 36 bytes for the name and 21 for the alias, so each text is
    // padded again for the field it moves into. A second swap would restore the first state, which
    // is how a repeated change would show.
    return with(one, {{0, field("Al" + std::to_string(i), 36)},
                      {72, field("Caller Number" + std::to_string(i), 21)}});
  }
  if (action == "-l") return renumbered(one, static_cast<unsigned>(i));
  // The word at 140 stays 0: the class is read from there but not rewritten.
  return with(one, {{180, word(10)}, {404, word(10)}});
}

std::string users_as(int count, const std::function<std::string(int)>& one) {
  std::string records;
  for (int i = 0; i < count; ++i) records += one(i);
  return records;
}

class InPlace : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so no test sees the files of another.
  const TempDrive drive;
};

// Arguments are carried out in order as they are read. "/Long" acts as -l, so the record is
// renumbered and "Done!" is printed before the invalid argument is met. The -s behind it must not
// run.
TEST_F(InPlace, AnInvalidArgumentEndsTheRunWhereItStands) {
  const RunResult bare = run("folkshift");
  EXPECT_EQ(bare.status, 1);
  ASSERT_THAT(bare.out, StartsWith(kBanner + "Command-line format:\n\n  FOLKSHIFT [[-x...]\n\n"));
  // The text after the banner is kept from the bare run, so the loop can demand the same usage
  // text after each invalid argument.
  const std::string usage = bare.out.substr(kBanner.size());

  for (const std::string invalid : {"-x", "sl", "-", ""}) {
    write_pair(drive, user("Ann", "Fox"));
    const RunResult result = run("folkshift", {"/Long", invalid, "-s"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kBanner + "Record 0001\r\nDone!\n\aInvalid command-line parameter:  `" +
                              invalid + "'!\n" + usage);
    // The name is still Ann and the alias Fox, which shows that -s was not reached.
    expect_pair(drive, renumbered(user("Ann", "Fox"), 0));
  }
}

// The fillers '0' to '3' tell the records apart where the names do not. Looking a user up by name
// could write the wrong record here, since swapping the first user makes him a namesake of the two
// after him. Bob has no alias: he is reported but stays as he is, because a swap would leave him
// without a name.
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
  // The alias field has 21 bytes, one of them for the terminator, so 20 characters are the longest
  // name that fits.
  const std::string fits(20, 'f');
  const std::string too_long(21, 't');
  write_pair(drive, user(too_long, "Owl") + user(fits, "Elk") + user(too_long, ""));
  const RunResult result = run("folkshift", {"-s", "-l"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, ::testing::HasSubstr("(Owl)\nError updating user 'Owl'!\nUpdating"));
  // No error line stands between the "()" of the third user and the count: without an alias
  // nothing is swapped, so the length of the name does not matter. The second "Done!" belongs to
  // -l, which still runs although the exit status will be 1.
  EXPECT_THAT(result.out, EndsWith("()\nRecord 0003\r\nDone!\nRecord 0003\r\nDone!\n"));
  expect_pair(drive, renumbered(user(too_long, "Owl"), 0) + renumbered(user("Elk", fits), 1) +
                         renumbered(user(too_long, ""), 2));
}

// Progress appears after each 32 records and once more at the end, so 70 users give 32, 64 and 70.
// The index starts out as five stray bytes and must come out complete, even though -l changes no
// name.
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

// Slots are 16-bit words, so numbers 0 to 65535 serve 65536 users. One more would wrap round to
// slot 0 and share it with the first user. The refusal has to come before the first write, hence
// the check that the larger file is unchanged.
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
  // Classes 0 to 8 become ten times the class plus one, so 4 gives (4 + 1) * 10 = 50. Classes 10,
  // 11, -2 and -1 have values of their own, while 9 and 12 pass through unchanged.
  const std::pair<int, unsigned> levels[] = {{0, 10},     {4, 50}, {8, 90},     {9, 9},  {10, 100},
                                             {11, 65535}, {-2, 0}, {-1, 65535}, {12, 12}};
  std::string before;
  std::string after;
  for (const auto& [priv_class, level] : levels) {
    const std::string stored = word(static_cast<u16>(priv_class));
    // 0xFB sets each bit except 0x04, and the twin record sets 0x04 alone, so that bit by itself
    // must decide whether the word at 180 is converted. For class 4 without it, 180 stays 4 and
    // 404 becomes 50; with it, both become 50.
    const std::string one = with(user("Ann", ""), {{140, stored}, {180, stored}, {190, "\xFB"}});
    const std::string both = patched(one, 190, "\x04");
    before += one + both;
    after += patched(one, 404, word(level)) + with(both, {{180, word(level)}, {404, word(level)}});
  }
  write_pair(drive, before);
  EXPECT_EQ(run("folkshift", {"-3"}).status, 0);
  expect_pair(drive, after);
}

// The first Smith has the alias Fox, so "-dSMITH" passes him by and starts at the second, whose
// name and alias both match regardless of case. The listing then runs on to the end of the file.
// "-dFox" matches an alias but no name, so the heading stands alone.
TEST_F(InPlace, ListsFromTheUserWhoseNameAndAliasAreBothTheText) {
  const auto listed = [](const char* name, const char* alias, const char* city, unsigned number) {
    return with(user(name, alias),
                {{36, field(city, 36)}, {108, word(number)}, {404, word(number)}});
  };
  write_pair(drive, listed("Smith", "Fox", "Ayr", 1) + listed("Smith", "smith", "Ely", 2) +
                        listed("Wilhelmina Featherstonehaugh", "", "Saint Mary in the Marsh, Kent",
                               65535));
  const std::string first = "Smith                 Ayr                       1      1\n";
  // The same stored 65535 prints as 65535 under Priv and as -1 under Lread, because the first is
  // shown unsigned and the second signed.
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
  // Each case begins without user.bbs, which is why the file is removed again at the end of the
  // loop body.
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
  // The disk is full 50 bytes into the record of number 600, which is far beyond all that the work
  // file ever holds.
  constexpr int kWritten = 600;
  constexpr int kCount = 602;
  const std::string records = users_as(kCount, changeable);
  const struct {
    const char* action;
    std::string messages;  ///< for the last two users
  } cases[] = {
      {"-s",
       "Updating user 'Caller Number600' (Al600)\nError updating user 'Al600'!\n"
       "Updating user 'Caller Number601' (Al601)\nError updating user 'Al601'!\n"},
      {"-l",
       "Error updating user record for \"Caller Number600\"!\n"
       "Error updating user record for \"Caller Number601\"!\n"},
      {"-3",
       "Error writing record for 'Caller Number600'\nError writing record for 'Caller "
       "Number601'\n"},
  };
  for (const auto& [action, messages] : cases) {
    write_pair(drive, records);
    // Record 600 starts at 600 * 460 = 276000 and the limit is 276050. The file is already longer
    // than that, but overwriting bytes past the limit fails too, so records 600 and 601 cannot be
    // written.
    const RunResult result =
        run("folkshift", {action}, {.file_size_limit = kWritten * kUserSize + 50});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith(messages + "Record 0602\r\nDone!\n"));
    // None before the last two.
    EXPECT_EQ(result.out.find("Error"), result.out.rfind("Error", result.out.rfind("Error") - 1));
    // Users 0 to 599 are changed and the last two keep their old bytes in full, with no 50-byte
    // piece of a new record.
    expect_pair(drive, users_as(kWritten, [&](int i) { return changed(action, i); }) +
                           records.substr(kWritten * kUserSize));
    EXPECT_FALSE(drive.exists("user$$$.wrk"));
  }
}

TEST_F(InPlace, ARewriteThatCannotKeepItsWorkFileChangesNothing) {
  const std::string records = users_as(3, changeable);
  for (const char* action : {"-s", "-l", "-3"}) {
    // A limit of 1000 would let the first two records, 920 bytes, be rewritten in user.bbs. That
    // they stay unchanged shows the work file must be complete before the first record is touched.
    for (const rlim_t room : {0U, 30U, 1000U}) {
      SCOPED_TRACE(std::string(action) + " with room for " + std::to_string(room));
      write_pair(drive, records);
      const RunResult result = run("folkshift", {action}, {.file_size_limit = room});
      EXPECT_EQ(result.status, 1);
      EXPECT_THAT(result.out, EndsWith("Error writing USER$$$.WRK!  Aborting...\n"));
      expect_pair(drive, records);
      EXPECT_FALSE(drive.exists("user$$$.wrk"));
    }
  }
}

TEST_F(InPlace, ARunThatIsKilledAtAnyWriteIsFinishedByRunningItAgain) {
  // 300 users take two batches of the work file.
  const std::pair<const char*, int> cases[] = {{"-s", 30}, {"-l", 30}, {"-3", 30}, {"-s", 300}};
  for (const auto& [action, count] : cases) {
    const std::string before = users_as(count, changeable);
    const std::string after = users_as(count, [&](int i) { return changed(action, i); });
    // The kill moves one write further each time, until a run has fewer writes than that and ends
    // by itself.
    for (int at = 1;; ++at) {
      write_pair(drive, before);
      const RunResult killed = run("folkshift", {action}, {.trap = WriteTrap{at, SIGKILL}});
      if (killed.writes >= 0) break;  // it ended by itself
      SCOPED_TRACE(std::string(action) + " on " + std::to_string(count) +
                   " users, killed at write " + std::to_string(at));
      ASSERT_EQ(killed.status, kStatusSignalled + SIGKILL);
      // The manual: unless it said "Done!", run it again.
      if (!killed.out.ends_with("\nDone!\n")) {
        // A kill before the first change to user.bbs may leave nothing to finish, so the message
        // about an earlier run is required only if the file already differs.
        const bool began = drive.read("user.bbs") != before;
        const RunResult again = run("folkshift", {action});
        EXPECT_EQ(again.status, 0);
        EXPECT_THAT(again.out, EndsWith("\nDone!\n"));
        if (began) {
          EXPECT_THAT(again.out, HasSubstr("Finishing an earlier " + std::string(action)));
        }
        EXPECT_FALSE(drive.exists("user$$$.wrk"));
      }
      // This also covers a kill after "Done!" was printed, when no second run is made and the
      // files must already be right.
      expect_pair(drive, after);
    }
  }
}

TEST_F(InPlace, ARunAfterAKillKeepsWhatANodeChangedMeanwhile) {
  constexpr int kCount = 30;
  constexpr int kKilledAt = 25;  // 11 users are done, and the next one is not
  for (const char* action : {"-s", "-l", "-3"}) {
    SCOPED_TRACE(action);
    const std::string before = users_as(kCount, changeable);
    write_pair(drive, before);
    ASSERT_EQ(run("folkshift", {action}, {.trap = WriteTrap{kKilledAt, SIGKILL}}).status,
              kStatusSignalled + SIGKILL);
    const std::string left = drive.read("user.bbs");
    // These two checks pin the kill between users 10 and 11. If the number of writes changes, they
    // fail here instead of letting the test go on without a half-finished file.
    ASSERT_EQ(left.substr(10 * kUserSize, kUserSize), changed(action, 10));
    ASSERT_EQ(left.substr(11 * kUserSize, kUserSize), changeable(11));

    // A node counts a call of one user who is done and of one who is not.
    const std::size_t done_calls = 10 * kUserSize + 128;
    const std::size_t due_calls = 20 * kUserSize + 128;
    // Offset 128 lies outside the fields the switches change. Finishing the run must therefore
    // alter just its own fields in the current record; writing back a whole record saved earlier
    // would lose the 7 or the 8.
    drive.write("user.bbs", with(left, {{done_calls, word(7)}, {due_calls, word(8)}}));
    EXPECT_EQ(run("folkshift", {action}).status, 0);
    expect_pair(drive, with(users_as(kCount, [&](int i) { return changed(action, i); }),
                            {{done_calls, word(7)}, {due_calls, word(8)}}));
  }
}

TEST_F(InPlace, AWorkFileIsFinishedWhateverTheSwitchesGivenAndADamagedOneStopsTheRun) {
  const std::string before = users_as(40, changeable);
  write_pair(drive, before);
  ASSERT_EQ(run("folkshift", {"-3"}, {.trap = WriteTrap{5, SIGKILL}}).status,
            kStatusSignalled + SIGKILL);
  // The good work file is copied before the next run finishes and deletes it; the damaged ones
  // below are made from this copy.
  const std::string work = drive.read("user$$$.wrk");
  const RunResult finished = run("folkshift", {"-d", "-s"});
  EXPECT_EQ(finished.status, 0);
  EXPECT_THAT(finished.out, StartsWith(kBanner + "Finishing an earlier -3, which was cut short "
                                                 "after 0 users.\nRecord 0032\rRecord 0040\r"));
  // The names are not swapped, so the -s given to the finishing run was not carried out.
  expect_pair(drive, users_as(40, [](int i) { return changed("-3", i); }));

  // One that holds nothing yet is only deleted.
  drive.write("user$$$.wrk", zeros(200));
  EXPECT_EQ(run("folkshift", {"-s"}).status, 0);
  EXPECT_FALSE(drive.exists("user$$$.wrk"));

  // The -s run above swapped the names, so the files are put back before the damaged work files
  // are tried.
  write_pair(drive, before);
  for (const std::size_t spoilt : {0U, 4U, 9U, 21U}) {
    // Each round starts from the good copy, so one byte alone is spoilt at a time, and the users
    // must stay untouched.
    drive.write("user$$$.wrk", patched(work, spoilt, "?"));
    const RunResult refused = run("folkshift", {"-s"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, kBanner + "Error!  USER$$$.WRK is damaged.  Aborting...\n");
    expect_pair(drive, before);
  }
}

TEST_F(InPlace, AReadErrorIsNotTheEndOfTheFile) {
  write_pair(drive, numbered_users(20));
  File other("user.bbs", kOpenReadWrite);
  // The lock covers the first byte of the last record, at 19 * 460 = 8740. The 19 records before
  // it can be read, so taking the failed read for the end of the file would look like a normal run
  // over 19 users. The lock lasts through both runs because the file stays open until the test
  // ends.
  ASSERT_TRUE(other.lock(19 * kUserSize, 1));
  for (const char* action : {"-l", "-d"}) {
    const RunResult result = run("folkshift", {action});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith("Error reading USER.BBS!  Aborting...\n"));
  }
}

}  // namespace
}  // namespace velmora::test
