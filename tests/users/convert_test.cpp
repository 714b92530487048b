#include <gmock/gmock.h>

#include <csignal>

#include "dos/ascii.h"
#include "harness/process.h"
#include "support/date.h"
#include "support/file.h"
#include "users/user_bytes.h"

namespace velmora::test {
namespace {

using ::testing::AnyOf;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAreArray;

const std::string kBanner = "\nFOLKSHIFT  Velmora User File Conversion Utility, Version 3.01.\n\n";
const std::string kOverwrite = "Warning!  USER.BBS already exists.  Overwrite [y,N]? \n";
const std::string kProceed =
    "Warning!  USER.BBS appears to already be a Vel 3.01 format user\n"
    "file.  Do you still wish to proceed with the conversion [y,N]? ";

/// Stands for the time of the conversion in an expected record.
const std::string kNow = "NOW!";

/// What fills the source records, so that a field read from the wrong place shows.
constexpr char kJunk = '\xEE';

std::string counted(std::string_view text) { return byte(text.size()) + std::string(text); }

std::string new_user(Patches patches) {
  const Patches defaults = {{130, byte(6)},  {135, byte(0x20)}, {138, word(0x9A)}, {161, byte(23)},
                            {174, byte(80)}, {175, byte(24)},   {201, byte(0xFF)}, {262, "1"},
                            {326, "1"},      {404, word(65534)}};
  return with(with(zeros(kUserSize), defaults), patches);
}

struct Kind {
  const char* action;
  const char* source;
  std::size_t size;

  bool foreign() const { return std::string_view(source) != "user.bbs"; }
  std::string record(Patches patches) const { return with(std::string(size, kJunk), patches); }
  std::string named(std::string_view name) const {
    return record({{0, size == 158 ? counted(name) : terminated(name)}});
  }
};

std::ostream& operator<<(std::ostream& out, const Kind& kind) { return out << kind.action; }

constexpr Kind kQbbs{"-q", "users.bbs", 158};
constexpr Kind kOpus{"-o", "user.dat", 1024};
constexpr Kind kVel1{"-n", "user.bbs", 180};
constexpr Kind kVel2{"-p", "user.bbs", 240};

/// The records that a source becomes, with `kNow` for each stamp that lies within the run.
std::string converted(const Kind& kind, const std::string& source) {
  const TempDrive drive;
  drive.write(kind.source, source);
  const u32 start = date_now_stamp().order();
  EXPECT_EQ(run("folkshift", {kind.action}).status, 0);
  const u32 end = date_now_stamp().order();

  std::string records = drive.read("user.bbs");
  for (const std::size_t at : {192U, 244U, 400U}) {
    const u32 stamp = word_at(records, at) << 16U | word_at(records, at + 2);
    if (stamp >= start && stamp <= end) records = patched(records, at, kNow);
  }
  return records;
}

TEST(ConvertRecord, Qbbs) {
  const std::string source =
      kQbbs.record({{0, counted("Ann Lee")},
                    {36, counted("Ayr")},
                    {62, counted("open sesame")},
                    {78, counted("555-0102")},
                    {91, counted("555-0101")},
                    {124, word(300)},
                    {132, word(40000)},
                    {134, word(77) + word(5) + word(0xFFFE) + word(600) + word(0x8000) + word(9)},
                    {148, byte(43)}});
  EXPECT_EQ(converted(kQbbs, source), new_user({{0, "Ann Lee"},
                                                {36, "Ayr"},
                                                {93, "555-0101"},
                                                {112, "open"},
                                                {128, word(77)},
                                                {140, word(0xFFFE)},
                                                {142, "555-0102"},
                                                {175, byte(43)},
                                                {176, word(300)},
                                                {202, dword(600) + dword(0xFFFF8000) + dword(9)},
                                                {248, dword(5) + dword(0xFFFFFFFE)},
                                                {404, word(40000)}}));
}

TEST(ConvertRecord, Opus) {
  const std::string source =
      kOpus.record({{0, terminated("Ann Lee")},
                    {36, terminated("Ayr")},
                    {72, terminated("open sesame")},
                    {88, terminated("555-0101")},
                    {104, terminated("Fox")},
                    {136, word(77) + byte(0x90) + byte(2) + byte(0)},
                    {142, byte(3)},
                    {144, word(5) + word(0x0148) + dword(0x80000001)},
                    {156, word(0x1234)},
                    {160, dword(70000) + dword(80000) + word(0xFFFF) + word(40000)},
                    {174, word(300) + word(200)}});
  EXPECT_EQ(converted(kOpus, source),
            new_user({{0, "Ann Lee"},
                      {36, "Ayr"},
                      {72, "Fox"},
                      {93, "555-0101"},
                      {112, "open sesame"},
                      {128, word(77) + byte(2)},
                      {133, byte(2) + byte(3) + byte(0)},
                      {138, word(0x004A) + word(6)},
                      {162, word(0x1234)},
                      {176, word(300) + word(200)},
                      {192, kNow + dword(0x80000001)},
                      {202, dword(70000) + dword(80000) + dword(0xFFFFFFFF)},
                      {262, "5"},
                      {326, "40000"},
                      {404, word(70)}}));
}

TEST(ConvertRecord, Vel1) {
  const std::string source = kVel1.record(
      {{0, terminated("Ann Lee")},
       {36, terminated("Ayr")},
       {72, terminated("Fox")},
       {93, terminated("555-0101")},
       {112, terminated("open sesame")},
       {128, word(77) + byte(0x20)},
       {132, byte(1)},
       {134, byte(3) + byte(0xFF) + "10" + word(0xA5FF) + word(10)},
       {142, terminated("31 Jan 95 10:20:30")},
       {162, word(0x1234) + word(0xFFFE) + word(40000) + word(50000) + word(60000) + "ab"},
       {174, byte(132) + byte(43) + word(300) + word(200)}});
  const std::string last_call = word(15 << 9 | 1 << 5 | 31) + word(10 << 11 | 20 << 5 | 15);
  EXPECT_EQ(converted(kVel1, source), new_user({{0, "Ann Lee"},
                                                {36, "Ayr"},
                                                {72, "Fox"},
                                                {93, "555-0101"},
                                                {112, "open sesame"},
                                                {128, word(77)},
                                                {133, byte(1) + byte(3) + byte(0x21)},
                                                {138, word(0x00DB) + word(10)},
                                                {162, word(0x1234) + word(2)},
                                                {174, byte(132) + byte(43) + word(300) + word(200)},
                                                {192, last_call + dword(0xA5)},
                                                {202, dword(40000) + dword(50000) + dword(60000)},
                                                {214, "1"},
                                                {224, "BA"},
                                                {244, kNow},
                                                {262, "1"},
                                                {326, "BA"},
                                                {400, kNow + word(100)}}));
}

TEST(ConvertRecord, Vel2) {
  const std::string source = kVel2.record({{130, byte(0x20)},
                                           {140, word(4)},
                                           {180, word(11)},
                                           {190, byte(4)},
                                           {214, terminated("A.B.c")},
                                           {224, terminated("file.zone")}});
  EXPECT_EQ(converted(kVel2, source), with(source + zeros(220), {{130, byte(6) + zeros(2)},
                                                                 {136, zeros(2)},
                                                                 {142, zeros(19) + byte(23)},
                                                                 {166, zeros(8)},
                                                                 {180, word(65535)},
                                                                 {191, zeros(1)},
                                                                 {214, zeros(18)},
                                                                 {244, kNow},
                                                                 {262, "A_B_c"},
                                                                 {326, "file_zone"},
                                                                 {400, kNow + word(50)}}));
}

TEST(ConvertRecord, TheOtherBranchesOfEachField) {
  const struct {
    Kind kind;
    std::size_t source_offset;
    std::string source;
    std::size_t offset;
    std::string expected;
  } cases[] = {
      {kOpus, 138, byte(0x10), 140, word(0xFFFE)},
      {kOpus, 138, byte(0x30), 404, word(10)},
      {kOpus, 138, byte(0xB0), 404, word(90)},
      {kOpus, 138, byte(0xD0), 404, word(100)},
      {kOpus, 138, byte(0xC0), 140, word(11)},
      {kOpus, 139, byte(0), 130, byte(6)},
      {kOpus, 140, byte(2), 135, byte(0x20)},
      {kOpus, 146, word(0x0120), 133, byte(2)},
      {kOpus, 146, word(0x0020), 133, byte(1)},
      {kOpus, 146, word(0xFEDF), 133, byte(0)},
      {kOpus, 146, word(0xFFFB), 138, word(0x00DA)},
      {kVel1, 130, byte(0), 130, byte(0)},
      {kVel1, 132, byte(0), 135, byte(0)},
      {kVel1, 136, byte(0) + "0", 262, terminated("0")},
      {kVel1, 136, "a" + byte(0), 262, zeros(2)},
      {kVel1, 138, word(0x0004), 133, byte(2)},
      {kVel1, 138, word(0xFFDB), 133, byte(0)},
      {kVel1, 142, byte(0), 192, word(1 << 5 | 1) + word(0)},
      {kVel2, 190, byte(0xFB), 180, word(0xEEEE)},
  };
  for (const auto& [kind, source_offset, source, offset, expected] : cases) {
    const std::string record = converted(kind, kind.record({{source_offset, source}}));
    EXPECT_EQ(record.substr(offset, expected.size()), expected)
        << kind.action << " from " << source_offset;
  }
}

TEST(ConvertRecord, TextsWithoutAnEndAreCutToTheirFields) {
  const auto cut = [](std::size_t length, std::size_t width) {
    return field(std::string(length, kJunk), width);
  };
  const std::string all_full = cut(35, 36) + cut(35, 36) + cut(20, 21) + cut(14, 19) + cut(15, 16);
  EXPECT_EQ(converted(kOpus, kOpus.record({})).substr(0, 128), all_full);
  EXPECT_EQ(converted(kVel1, kVel1.record({})).substr(0, 128), all_full);
  EXPECT_EQ(converted(kQbbs, kQbbs.record({})).substr(0, 128),
            cut(35, 36) + cut(25, 36) + cut(0, 21) + cut(12, 19) + cut(15, 16));
  EXPECT_EQ(converted(kVel2, kVel2.record({})).substr(262, 128), cut(10, 64) + cut(10, 64));
}

/// A source of four users and a part record, beside an old user file, its index and a backup.
class Convert : public ::testing::TestWithParam<Kind> {
 protected:
  Convert() {
    drive.write("user.bbs", user("Old", ""));
    drive.write("user.idx", "index");
    drive.write("user.bak", "backup");
    drive.write(kind.source, kind.named("Ann") + kind.named("ANN") + kind.named("Bob") +
                                 kind.named("Cy") + "part");
    old_users = drive.read("user.bbs");
    start_ = snapshot();
  }

  using Files = std::vector<std::pair<std::string, std::string>>;

  Files snapshot() const {
    Files files;
    for (const std::string& name : drive.list()) files.emplace_back(name, drive.read(name));
    return files;
  }

  /// Puts back those files, or the files that the test began with.
  void restore(const Files& files) const {
    for (const std::string& name : drive.list()) drive.remove(name);
    for (const auto& [name, content] : files) drive.write(name, content);
  }
  void restore() const { restore(start_); }

  RunResult convert(RunOptions options = {}) const {
    options.input = "Yes\n";
    return run("folkshift", {kind.action}, options);
  }

  void expect_failure(const RunResult& result, const std::string& message) const {
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith(message));
    EXPECT_EQ(drive.read("user.bbs"), old_users);
    EXPECT_FALSE(drive.exists("user$$$.bbs"));
  }

  const Kind kind = GetParam();
  const TempDrive drive;
  std::string old_users;

 private:
  Files start_;
};

INSTANTIATE_TEST_SUITE_P(Each, Convert, ::testing::Values(kQbbs, kOpus, kVel1, kVel2),
                         [](const auto& test) { return std::string(test.param.action + 1); });

TEST_P(Convert, RefusesANamesakeAndKeepsTheOldFileAsTheBackup) {
  drive.write("user$$$.bbs", user("Left over", ""));
  const RunResult result = convert();

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kBanner +
                            (kind.foreign() ? kOverwrite + "Error writing user record for 'ANN'\n"
                                            : "Error writing user record for ANN\n") +
                            "Record 0004\r\nDone!\n");
  const std::string records = drive.read("user.bbs");
  ASSERT_EQ(records.size(), 3 * kUserSize);
  EXPECT_EQ(text_at(records, kUserSize), "Bob");
  EXPECT_EQ(word_at(records, kUserSize + 108), kind.size == kVel2.size ? 0xEEEEU : 2U);
  EXPECT_EQ(drive.read("user.idx").size(), 24U);
  EXPECT_EQ(dword_at(drive.read("user.idx"), 8), vt_name_hash("Bob"));
  EXPECT_EQ(drive.read("user.bak"), old_users);
  EXPECT_THAT(drive.list(), Each(Not(StartsWith("user$$$"))));
}

TEST_P(Convert, AFailureOnTheWayChangesNothing) {
  const std::vector<std::string> files = drive.list();
  const RunResult disk_full = convert({.file_size_limit = 2 * kUserSize + 100});
  expect_failure(disk_full, "Error writing USER$$$.BBS!  Aborting...\n");
  EXPECT_THAT(disk_full.out, HasSubstr("Cy"));
  {
    File other(kind.source, kOpenReadWrite);
    ASSERT_TRUE(other.lock(static_cast<u32>(3 * kind.size), 1));
    expect_failure(convert(), "Error reading " + to_upper(kind.source) + "!  Aborting...\n");
  }
  EXPECT_EQ(drive.list(), files);

  drive.make_directory("user$$$.idx");
  expect_failure(convert(), std::string(kind.foreign() ? "USER.DB" : "USER$$$.BBS") +
                                " for write!  Aborting...\n");
  EXPECT_EQ(drive.read("user.bak"), "backup");
  EXPECT_EQ(drive.read("user.idx"), "index");
}

TEST_P(Convert, AFileThatIsInTheWayLeavesTheOldUsersUnderTheirName) {
  drive.make_read_only("user.idx");
  expect_failure(convert(), "Error deleting USER.IDX!  Aborting...\n");
  EXPECT_EQ(drive.read("user.bak"), "backup");
  drive.remove("user.idx");
  drive.write("user.idx", "index");

  drive.make_read_only("user.bak");
  expect_failure(convert(), "Error deleting USER.BAK!  Aborting...\n");
  EXPECT_EQ(drive.read("user.idx"), "index");
  drive.remove("user.bak");
  drive.write("user.bak", "backup");

  // To the host this is another file, so it is still there when the last rename is tried, and
  // while a node holds it, it keeps the old index from its name after it. The renames before that
  // one stay as they are, for the next run, which finishes the install once the node lets go.
  drive.write("USER.IDX", "index");
  std::string converted;
  {
    const HeldFile node("USER.IDX", {{dos::Access::kRead, dos::Access::kNone}});
    const RunResult stuck = convert();
    EXPECT_EQ(stuck.status, 1);
    EXPECT_THAT(stuck.out, EndsWith("Error renaming USER$$$.IDX to USER.IDX!  Aborting...\n"
                                    "Error!  USER.IDX is left under the name USER$$$.OIX.\n"
                                    "Error!  USER.BAK is left under the name USER$$$.OBK.\n"));
    EXPECT_EQ(drive.read("user.bbs"), old_users);
    EXPECT_EQ(drive.read("user$$$.oix"), "index");
    EXPECT_EQ(drive.read("user$$$.obk"), "backup");
    converted = drive.read("user$$$.bbs");
    EXPECT_EQ(drive.read("user$$$.idx"), index_of(converted));

    const RunResult again = convert();
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(drive.read("user.bbs"), old_users);
  }
  const RunResult finished = convert();
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.out,
            kBanner + "The user file that an earlier " + kind.action + " made is now in place.\n");
  EXPECT_EQ(drive.read("user.bbs"), converted);
  EXPECT_EQ(drive.read("user.idx"), index_of(converted));
  EXPECT_EQ(drive.read("user.bak"), old_users);
  EXPECT_THAT(drive.list(), Each(Not(StartsWith("user$$$"))));
}

TEST_P(Convert, AnInstallThatWasCutShortIsTakenBackWhenAFileIsInTheWay) {
  const std::vector<std::string> files = drive.list();
  // Killed as the old user file has just become the backup, and before the new one takes its name.
  for (int at = 1; !drive.exists("user$$$.obk") || drive.exists("user.bbs"); ++at) {
    restore();
    ASSERT_LT(convert({.trap = WriteTrap{at, SIGKILL}}).writes, 0) << "never at that point";
  }
  RunResult result;
  {
    const HeldFile node("user$$$.bbs", {{dos::Access::kRead, dos::Access::kNone}});
    result = convert();
  }
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kBanner +
                            "Error renaming USER$$$.BBS to USER.BBS!  Aborting...\n"
                            "The user file that an earlier " +
                            kind.action +
                            " made could not be put in place: the old one is back.\n");
  EXPECT_EQ(drive.read("user.bbs"), old_users);
  EXPECT_EQ(drive.read("user.idx"), "index");
  EXPECT_EQ(drive.read("user.bak"), "backup");
  // All but the new file, which could not be deleted while the node held it.
  std::vector<std::string> left = files;
  left.emplace_back("user$$$.bbs");
  EXPECT_THAT(drive.list(), UnorderedElementsAreArray(left));
  // Nothing is left to finish: the next run converts.
  EXPECT_EQ(convert().status, 0);
  EXPECT_EQ(drive.read("user.bak"), old_users);
}

TEST_P(Convert, RefusesUsersPastTheLastLastreadSlotUnlessTheyBringTheirOwn) {
  std::string source;
  for (int i = 0; i <= 65536; ++i) source += kind.named("u" + std::to_string(i));
  drive.write(kind.source, source);
  old_users = drive.read("user.bbs");
  const RunResult result = convert();
  if (kind.size != kVel2.size) {
    expect_failure(result, "Error!  No lastread slot is left for user #65536!  Aborting...\n");
    return;
  }
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(drive.read("user.bbs").size(), 65537 * kUserSize);
}

TEST_P(Convert, GivesUpNoFileWhileANodeHoldsOneThatIsToGo) {
  const struct {
    const char* held;
    const char* message;
  } cases[] = {
      {"user.bbs", "Error renaming USER.BBS to USER.BAK!  Aborting...\n"},
      {"user.idx", "Error deleting USER.IDX!  Aborting...\n"},
      {"user.bak", "Error deleting USER.BAK!  Aborting...\n"},
  };
  for (const auto& [held, message] : cases) {
    for (const Hold& hold : {Hold{{dos::Access::kRead, dos::Access::kNone}}, kDenyingAll}) {
      SCOPED_TRACE(held);
      const HeldFile node(held, hold);
      // The older versions' own user file is their source, which must be read first.
      const bool unreadable = !kind.foreign() && held == std::string_view("user.bbs") &&
                              hold.mode.deny == dos::Access::kReadWrite;
      expect_failure(convert(),
                     unreadable ? "Error opening USER.BBS for read!  Aborting...\n" : message);
      EXPECT_EQ(drive.read("user.idx"), "index");
      EXPECT_EQ(drive.read("user.bak"), "backup");
      EXPECT_FALSE(drive.exists("user$$$.idx"));
    }
  }
}

TEST_P(Convert, AWorkFileThatANodeHoldsIsLeftAsItIsAndNothingIsGivenUp) {
  for (const char* held : {"user$$$.bbs", "user$$$.idx"}) {
    SCOPED_TRACE(held);
    drive.write(held, "left over");
    RunResult result;
    {
      const HeldFile node(held, {{dos::Access::kRead, dos::Access::kNone}});
      result = convert();
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith(std::string(kind.foreign() ? "USER.DB" : "USER$$$.BBS") +
                                     " for write!  Aborting...\n"));
    EXPECT_EQ(drive.read(held), "left over");
    EXPECT_EQ(drive.read("user.bbs"), old_users);
    EXPECT_EQ(drive.read("user.idx"), "index");
    EXPECT_EQ(drive.read("user.bak"), "backup");
    drive.remove(held);
  }
}

/// The records without the times of conversion that some conversions stamp them with.
std::string unstamped(std::string records) {
  for (std::size_t at = 0; at + kUserSize <= records.size(); at += kUserSize) {
    for (const std::size_t stamp : {192U, 244U, 400U}) records.replace(at + stamp, 4, 4, '\0');
  }
  return records;
}

TEST_P(Convert, ARunThatIsKilledAtAnyWriteIsFinishedByRunningItAgain) {
  ASSERT_EQ(convert().status, 0);
  const std::string converted = unstamped(drive.read("user.bbs"));
  const auto kept = [&](std::string_view content, const char* name, const char* aside) {
    return (drive.exists(name) && drive.read(name) == content) ||
           (drive.exists(aside) && drive.read(aside) == content);
  };
  const auto is_converted = [&](const char* name) {
    return drive.exists(name) && unstamped(drive.read(name)) == converted;
  };
  for (int at = 1;; ++at) {
    restore();
    const RunResult killed = convert({.trap = WriteTrap{at, SIGKILL}});
    if (killed.writes >= 0) break;  // it ended by itself
    SCOPED_TRACE("killed at write " + std::to_string(at) + "; left " +
                 testing::PrintToString(drive.list()));
    ASSERT_EQ(killed.status, kStatusSignalled + SIGKILL);
    // The board has the old users or the new ones, each with their own index or with none; and
    // nothing is given up before the new users are in place.
    const bool in_place = is_converted("user.bbs");
    if (drive.exists("user.bbs") && drive.exists("user.idx")) {
      EXPECT_EQ(drive.read("user.idx"), in_place ? index_of(converted) : "index");
    }
    EXPECT_TRUE(in_place || kept("backup", "user.bak", "user$$$.obk"));
    EXPECT_TRUE(in_place || kept("index", "user.idx", "user$$$.oix"));
    EXPECT_TRUE(kept(old_users, "user.bbs", "user.bak"));

    // The manual: unless it said "Done!", run it again.
    if (!killed.out.ends_with("\nDone!\n")) {
      const RunResult again = convert();
      EXPECT_EQ(again.status, 0);
      EXPECT_THAT(again.out, AnyOf(EndsWith("\nDone!\n"), EndsWith(" made is now in place.\n")));
      EXPECT_FALSE(drive.exists("user$$$.wrk"));
    }
    EXPECT_TRUE(is_converted("user.bbs"));
    EXPECT_EQ(drive.read("user.idx"), index_of(converted));
    EXPECT_TRUE(drive.read("user.bak") == old_users);
    for (const char* work : {"user$$$.bbs", "user$$$.idx", "user$$$.obk", "user$$$.oix"}) {
      EXPECT_FALSE(drive.exists(work)) << work;
    }
  }
}

TEST_P(Convert, AnIndexThatANodeMadeWhileThereWasNoneGivesWayToTheOneThatBelongs) {
  ASSERT_EQ(convert().status, 0);
  const std::string converted = unstamped(drive.read("user.bbs"));
  int points = 0;
  for (int at = 1;; ++at) {
    restore();
    if (convert({.trap = WriteTrap{at, SIGKILL}}).writes >= 0) break;  // it ended by itself
    // Cut short while the user file, old or new, had no index: a node that opened it made one.
    if (!drive.exists("user.bbs") || drive.exists("user.idx")) continue;
    SCOPED_TRACE("killed at write " + std::to_string(at));
    ++points;
    const bool old_in_place = drive.read("user.bbs") == old_users;
    drive.write("user.idx", index_of(drive.read("user.bbs")));
    const Files left = snapshot();

    const RunResult finished = convert();
    EXPECT_EQ(finished.status, 0);
    EXPECT_THAT(finished.out, EndsWith(" made is now in place.\n"));
    EXPECT_EQ(unstamped(drive.read("user.bbs")), converted);
    EXPECT_EQ(drive.read("user.idx"), index_of(drive.read("user.bbs")));
    EXPECT_EQ(drive.read("user.bak"), old_users);
    EXPECT_THAT(drive.list(), Each(Not(StartsWith("user$$$"))));
    if (!old_in_place) continue;

    // The new file cannot take the old one's place while a node holds it: the old one comes back
    // with its own index.
    restore(left);
    RunResult back;
    {
      const HeldFile node("user$$$.bbs", {{dos::Access::kRead, dos::Access::kNone}});
      back = convert();
    }
    EXPECT_EQ(back.status, 1);
    EXPECT_THAT(back.out, EndsWith(" made could not be put in place: the old one is back.\n"));
    EXPECT_EQ(drive.read("user.bbs"), old_users);
    EXPECT_EQ(drive.read("user.idx"), "index");
    EXPECT_EQ(drive.read("user.bak"), "backup");
  }
  EXPECT_EQ(points, 2);  // with the old user file, and with the new one
}

TEST_P(Convert, AMissingSourceIsNoticedBeforeAnythingIsTouched) {
  drive.remove(kind.source);
  const std::vector<std::string> files = drive.list();
  const RunResult result = convert();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            kBanner + "Error opening " + to_upper(kind.source) + " for read!  Aborting...\n");
  EXPECT_EQ(drive.list(), files);
}

TEST(ConvertQuestion, OnlyYesOverwritesAndALoneBackupIsKept) {
  const TempDrive drive;
  drive.write("users.bbs", kQbbs.named("Ann"));
  drive.write("user.idx", "index");
  drive.write("user.bak", "backup");
  for (const char* answer : {"n\n", "\n", " y\n", ""}) {
    const RunResult result = run("folkshift", {"-q"}, {.input = answer});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kBanner + kOverwrite + "Aborted!\n");
    EXPECT_THAT(drive.list(), ElementsAre("user.bak", "user.idx", "users.bbs"));
  }
  EXPECT_EQ(run("folkshift", {"-q"}, {.input = "y"}).status, 0);
  EXPECT_EQ(drive.read("user.idx"), index_of(drive.read("user.bbs")));
  EXPECT_EQ(drive.read("user.bak"), "backup");
}

TEST(ConvertQuestion, TheCurrentFormatsMarkIsAskedAboutOnce) {
  const struct {
    Kind kind;
    std::string marks;  ///< one character for each record
    bool asks;
  } cases[] = {{kVel1, "MM", true}, {kVel1, "-M", false}, {kVel2, "----MM", true}};
  for (const auto& [kind, marks, asks] : cases) {
    const TempDrive drive;
    std::string source;
    for (const char mark : marks) {
      source += patched(kind.named(std::to_string(source.size())), 161, byte(mark == 'M' ? 23 : 0));
    }
    drive.write("user.bbs", source);
    if (asks) {
      const RunResult refused = run("folkshift", {kind.action}, {.input = "n\n"});
      EXPECT_EQ(refused.status, 1);
      EXPECT_EQ(refused.out, kBanner + kProceed + "Aborted.\n");
      EXPECT_THAT(drive.list(), ElementsAre("user.bbs"));
    }
    EXPECT_EQ(run("folkshift", {kind.action}, {.input = "y\n"}).out,
              kBanner + (asks ? kProceed : "") + "Record 000" + std::to_string(marks.size()) +
                  "\r\nDone!\n");
    EXPECT_EQ(drive.read("user.bak"), source);
  }
}

}  // namespace
}  // namespace velmora::test
