// The board's nodes keep running while the programs work. Whatever file of theirs a node holds, a
// program goes on and does its work right, or refuses with a message and status 1; it never leaves
// a torn file, nor ends with status 0 when it did not do all its work.

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "suite/example_board.h"

namespace velmora::test {
namespace {

using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using enum dos::Access;

struct Row {
  const char* command;
  const char* files;       ///< in "vel": those that it writes, deletes or renames, or reads as mail
  const char* stale = "";  ///< in "vel": what it makes anew, here first with an old content
  /// In "vel": more files that it writes or deletes, but goes on without when it cannot have them,
  /// saying this first.
  const char* passed_over = "";
  const char* warning = "";
  /// What it reads later, once the node has let go, when it went on without what the node held.
  const char* catch_up = "";
  /// In "vel": area data files that a run which ends with an error leaves unfinished.
  const char* unfinished = "";
  /// The run finishes the work of this one, which was killed first.
  const FinishingRun* after = nullptr;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << row.command << (row.after != nullptr ? " after a kill" : "");
}

constexpr Row kRows[] = {
    {.command = "gralt vel -x -2a -u",
     .files = "vel.prm access.dat colours.dat protocol.vel marea.dat marea.idx farea.dat farea.idx "
              "area.dat area.ndx area.idx menus/main.mnu menus/message.mnu msg/help.vtd "
              "msg/help.vti",
     .stale = "vel.prm access.dat colours.dat protocol.vel marea.dat marea.idx farea.dat farea.idx "
              "area.dat area.ndx area.idx menus/main.mnu menus/message.mnu",
     .passed_over = kTrackingFiles,  // an area's new owner is not recorded
     .warning = "Warning!  Can't record the owner of area Help in the tracking database!\n",
     .unfinished = "marea.dat farea.dat"},
    {"gralt vel -m", "menus/main.mnu menus/message.mnu", "menus/main.mnu menus/message.mnu"},
    {"zando lang/english -p -s -d",
     "lang/english.ltf lang/english.vh lang/english.h lang/english.lth",
     "lang/english.h lang/english.lth"},
    {"zando lang/english", "vel.prm lang/english.ltf lang/english.vh"},
    {"morvec misc/welcome", "misc/welcome.bbs"},
    {"cevrom misc/welcome again", "again.qsf", "again.qsf"},
    {"pixtran misc/logo", "misc/logo.qsf", "misc/logo.qsf"},
    {"pixblit misc/logo", "misc/logo.bbs"},
    {.command = "kivett all -c",
     .files = "msg/lobby/scanfile.dat msg/birds/scanfile.dat user.bbs user.idx msg/lobby/4.msg "
              "msg/birds/3.msg",
     .catch_up = "kivett all"},  // a message that a node held is listed by a later run
    {"kivett @echotoss.log local", "", "", "echotoss.log", "Warning:  "},
    {"folkshift -q", "user.bbs user.idx user$$$.bbs user$$$.idx", "user$$$.bbs user$$$.idx"},
    {"folkshift -l", "user.bbs user.idx"},
    {.command = "folkshift -q",
     .files = "user.bbs user.bak user$$$.idx user$$$.wrk",
     .after = &kFinishingRuns[0]},
    {.command = "folkshift -l",
     .files = "user.bbs user.idx user$$$.wrk",
     .after = &kFinishingRuns[1]},
    {.command = "gralt vel -x -2a -u",
     .files = "trkarea.i00 trkarea.i$$",
     .after = &kFinishingRuns[2]},
    {"ledgin", kTrackingFiles},
    {"ledgout -", "trkmsg.dbf trkown.dbf trkarea.dbf", "trkmsg.dbf trkown.dbf trkarea.dbf"},
    {"pinlast msg/lobby 400", "msg/lobby/lastread.bbs"},
    {"pinlast $msg/help 5 20", "msg/help.vtl msg/help.vtd msg/help.vti"},
    {"mendmark user.bbs 1 3", "user.bbs"},
    {"ringtally 1 5", "bbstat01.bbs"},
};

struct NodeHold {
  const char* what;
  Hold hold;
};

constexpr NodeHold kHolds[] = {
    {"open for reading, denying nothing", {{kRead, kNone}}},
    {"open for reading, denying writes", {{kRead, kWrite}}},
    {"open, denying reads and writes", {{kReadWrite, kReadWrite}}},
};

/// A node locks the first bytes of a message or of a database while it changes it.
constexpr NodeHold kLockHold = {"open with its first bytes locked", {{kReadWrite, kNone}, 16}};

bool is_base_file(std::string_view name) {
  constexpr std::string_view kExtensions[] = {".msg", ".vtd", ".vti", ".db",
                                              ".i00", ".i01", ".i02"};
  return std::ranges::any_of(kExtensions,
                             [&](std::string_view end) { return name.ends_with(end); });
}

/// An area data file whose run ended before it closed the ring of back links: as a whole run
/// leaves it, but for the back link of its first record, which is still 0.
bool is_unfinished(const Files& whole, const Files& after, const std::string& name) {
  // The first record follows the 4-byte magic number; its back link lies 56 bytes into a message
  // area's record and 28 bytes into a file area's.
  const std::size_t back_link = 4 + (name == "marea.dat" ? 56 : 28);
  const auto made = whole.find("vel/" + name);
  const auto left = after.find("vel/" + name);
  if (made == whole.end() || left == after.end()) return false;
  std::string expected = made->second;
  if (expected.size() < back_link + 4) return false;
  expected.replace(back_link, 4, 4, '\0');
  return left->second == expected;
}

std::optional<std::string> content(const Files& files, const std::string& name) {
  const auto found = files.find("vel/" + name);
  return found == files.end() ? std::nullopt : std::optional(found->second);
}

/// What a run of GRALT that ended with an error leaves for its next run to put back: the copy of
/// the area tree that it made before it recorded owners, or the tree that it put back from a copy
/// that it could not then remove.
bool is_left_to_put_back(const Files& before, const Files& after, std::string_view name) {
  const std::optional<std::string> copy = content(after, "trkarea.i$$");
  if (!copy) return false;
  return (name == "trkarea.i$$" && copy == content(before, "trkarea.i00")) ||
         (name == "trkarea.i00" && copy == content(before, "trkarea.i$$") &&
          content(after, "trkarea.i00") == copy);
}

class HeldFiles : public ::testing::TestWithParam<Row> {};

TEST_P(HeldFiles, AProgramGoesOnRightOrRefusesAndChangesNothing) {
  const Row& row = GetParam();
  const ExampleBoard board;
  add_news(board);
  for (const std::string& name : words_of(row.stale)) board.write("vel/" + name, "stale\r\n");
  const Files first = row.after != nullptr ? kill_leaving(board, *row.after) : board.files();
  const Files before = board.files();
  ASSERT_EQ(board.run_command(row.command).status, 0);
  const Files whole = board.files();
  const std::vector<std::string> passed_over = words_of(row.passed_over);

  for (const std::string& name : words_of(std::string(row.files) + " " + row.passed_over)) {
    std::vector<NodeHold> holds(std::begin(kHolds), std::end(kHolds));
    if (is_base_file(name)) holds.push_back(kLockHold);
    for (const NodeHold& node : holds) {
      board.restore(before);
      RunResult result;
      {
        const HeldFile held(name, node.hold);
        result = board.run_command(row.command);
        EXPECT_TRUE(held.kept_its_name()) << name << " " << node.what << " was deleted or renamed";
      }
      const Files after = board.files();
      SCOPED_TRACE(name + " " + node.what + ": status " + std::to_string(result.status) + "\n" +
                   result.out + result.err);
      if (std::ranges::find(passed_over, name) != passed_over.end()) {
        EXPECT_EQ(result.status, 0);
        if (content(after, name) != content(whole, name)) {
          EXPECT_THAT(result.out, HasSubstr(row.warning));
          EXPECT_EQ(content(after, name), content(before, name));
        }
        EXPECT_THAT(torn(before, whole, after), ElementsAre());
      } else if (result.status == 0) {
        if (*row.catch_up != '\0' && !changes(whole, after).empty()) {
          ASSERT_EQ(board.run_command(row.catch_up).status, 0);
          EXPECT_THAT(changes(whole, board.files()), ElementsAre()) << "not caught up later";
        } else {
          EXPECT_THAT(changes(whole, after), ElementsAre()) << "unlike a run beside no node";
        }
      } else {
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.out, ContainsRegex("[Ee]rror|Can't"));
        EXPECT_EQ(content(after, name), content(before, name));
        std::vector<std::string> torn_files = torn(before, whole, after);
        // A run that finishes another may instead take back what that one did.
        const std::vector<std::string> torn_from_first = torn(first, whole, after);
        std::erase_if(torn_files, [&](const std::string& file) {
          return std::ranges::find(torn_from_first, file) == torn_from_first.end();
        });
        std::erase_if(torn_files, [&](const std::string& file) {
          const std::vector<std::string> unfinished = words_of(row.unfinished);
          const std::string in_vel = file.substr(4);
          return (std::ranges::find(unfinished, in_vel) != unfinished.end() &&
                  is_unfinished(whole, after, in_vel)) ||
                 is_left_to_put_back(before, after, in_vel);
        });
        EXPECT_THAT(torn_files, ElementsAre());
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, HeldFiles, ::testing::ValuesIn(kRows));

}  // namespace
}  // namespace velmora::test
