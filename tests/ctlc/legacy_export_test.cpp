/*
 * Compiles short control texts with the `-2` switches and checks the area files of the older
 * format that come out. The fixture's `records()` runs the compiler on its board, expects success
 * and splits `area.dat` into records of 1120 bytes, and `levels()` builds on it to read one access
 * level per file area. The tests then look at fixed offsets in those records, or in the two index
 * files beside them. The board lives through a whole test, so files from one run are still there
 * in the next, and the failure tests depend on that.
 */
#include <gmock/gmock.h>

#include "ctlc/area_files.h"
#include "ctlc/board.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// The old levels 1 and 2 are the numbers that the expected records show for Low and Normal.
const std::string kClasses =
    "Access Low\nLevel 10\nOldPriv 1\nEnd\n"
    "Access Normal\nLevel 30\nOldPriv 2\nEnd\n";

/// The export needs a file of each kind.
const std::string kOneMsgArea = "MsgArea Zz\nPath zz\nEnd\n";
const std::string kOneFileArea = "FileArea Yy\nEnd\n";

class LegacyExport : public ::testing::Test {
 protected:
  // `-u` answers the question about missing directories, which these texts name freely. The output
  // stays in `result` for tests that look for a warning.
  std::vector<std::string> records(const std::string& text, const std::string& mode = "-2a") {
    result = board.compile(text, {mode, "-u"});
    EXPECT_EQ(result.status, 0) << result.out;
    return legacy_records_in(board.read("area.dat"));
  }

  /// The levels that file areas with these access strings get.
  std::vector<unsigned> levels(std::string text, const std::vector<std::string>& strings) {
    // All the areas have the same name, yet each gets its own record, because only a message area
    // and a file area are joined.
    for (const std::string& acs : strings) text += "FileArea F\nACS " + acs + "\nEnd\n";
    std::vector<unsigned> found;
    for (const std::string& record : records(text + kOneMsgArea)) {
      found.push_back(word_at(record, 798));
    }
    // The message area's record follows those of the file areas and is not among the levels asked
    // for.
    found.pop_back();
    return found;
  }

  Board board;
  RunResult result;
};

// A message area joins the file area of its name whatever the case, and the rest come after the
// file areas. The file area's ACS of 15 lies between the two classes and gets 1, the old level of
// Low beneath it.
TEST_F(LegacyExport, AreasOfOneNameShareARecordAndTheOthersFollow) {
  const std::vector<std::string> found = records(
      kClasses +
      "Matrix\nAddress 1:2/3\nAddress 4:5/6\nEnd\n"
      "MsgArea games\nACS Normal/AB1\nPath sub\\..\\games\nTag GAMES\nDesc Talk\n"
      "Style *.msg Pvt Echo\nOrigin 4:5/6 . Here\nBarricade x C:\\bar\n"
      "MenuName x ThirteenChars\nRenum Max 7\nRenum Days 8\nEnd\n"
      "MsgArea Announcements\nPath C:\\vel\\ann\nOrigin 9:9/9 .\nEnd\n"
      "FileArea Games\nACS 15/8 x\nDownload C:\\\nFileList list\nDesc Play\nBarricade x \\b\\\n"
      "MenuName x FILE\nEnd\n");

  // Keys become bits: 1 to 8 are bits 0 to 7 and A to X are bits 8 to 31. So `AB1` gives 0x301,
  // and `8 x` gives 0x80000080. Relative paths are completed from C:\vel, and `sub\..` is
  // resolved. The 1 after the message level is the position of 4:5/6 among the addresses, counted
  // from 0.
  const std::string shared =
      "ADAT" + word(1120) + "GA" + field("games", 40) + word(1) + field("C:\\vel\\games\\", 80) +
      field("GAMES", 40) + field("Talk", 80) + field("C:\\bar", 80) + field("Here", 62) +
      words({2, 0, 1}) + field("C:\\", 80) + field("\\", 80) + field("C:\\b", 80) +
      field("C:\\vel\\list", 80) + field("Play", 80) + words({1, 0}) + field("ThirteenChar", 13) +
      field("FILE", 13) + words(std::vector<std::uint64_t>(12, 0x0024)) + zeros(256) +
      dword(0x301) + dword(0x80000080) + words({8, 7});
  // With no file area to share the record, the file level is 11, which hides that half. An origin
  // that is none of the board's addresses gives 0.
  const std::string alone = "ADAT" + word(1120) + "AN" + field("Announcements", 40) + word(2) +
                            field("C:\\vel\\ann", 342) + field(words({1, 0, 0}), 406) +
                            field(word(11), 30) + words(std::vector<std::uint64_t>(12, 0x0008)) +
                            zeros(268);
  EXPECT_THAT(found, ElementsAre(shared, alone));
  // Names in `area.ndx` fill ten bytes, so a longer one is cut without a closing zero. The shared
  // entry is spelt as the file area has it, while the record uses the message area's spelling.
  EXPECT_EQ(board.read("area.ndx"), dword(0) + field("Games", 10) + dword(1120) + "Announceme");
  EXPECT_EQ(board.read("area.idx"), "GA" + dword(0) + zeros(4) + "AN" + dword(1120) + zeros(4));
}

// `-2a` joins division and area with a dot, `-2u` with an underscore, and `-2s` drops the
// division. When `-2s` and `-2u` are both given, the underscore wins. The division's begin gets
// level 11.
TEST_F(LegacyExport, TheSwitchChoosesHowDivisionsShowInNames) {
  const std::string text =
      kClasses + "Vel20Area old\n" + kOneFileArea +
      "MsgDivisionBegin Net Low x\nMsgArea Mail\nPath m\nEnd\nMsgDivisionEnd\n";
  for (const auto& [mode, name] : {std::pair{"-2a", "Net.Mail"},
                                   {"-2u", "Net_Mail"},
                                   {"-2s", "Mail"},
                                   {"-2s2u", "Net_Mail"}}) {
    ASSERT_EQ(board.compile(text, {mode}).status, 0);
    const std::vector<std::string> found = legacy_records_in(board.read("old.dat"));
    ASSERT_EQ(found.size(), 4U);
    EXPECT_EQ(word_at(found[0], 396), 0xFFFFU);  // no message area has joined it
    EXPECT_EQ(word_at(found[1], 392), 11U);
    EXPECT_EQ(text_at(found[2], 8), name);
    EXPECT_EQ(word_at(found[3], 392), 1U);  // a division's end is not hidden
    EXPECT_EQ(board.read("old.ndx").size(), 4U * 14);
  }
}

// Without Pvt an area carries 0x0008, and Pvt without Pub carries 0x0004. Giving both clears the
// two bits, and ReadOnly adds 0x0008, hence 0x000C.
TEST_F(LegacyExport, StylesBecomeTheOldAttributes) {
  const std::pair<std::string, unsigned> cases[] = {
      {"Pvt Pub", 0},
      {"ReadOnly Pvt", 0x000C},
      {"Net Anon", 0x0019},
      {"Conf Alias", 0x1808},
      {"NoNameKludge", 0x0208},
      {"RealName", 0x0408},
      {"HiBit Hidden Audit Attach", 0x0008},
  };
  std::string text = kClasses + kOneFileArea;
  for (const auto& style : cases) text += "MsgArea M\nPath m\nStyle " + style.first + "\nEnd\n";
  const std::vector<std::string> found = records(text);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Record 0 is the file area, so the message areas start one later.
    EXPECT_EQ(word_at(found.at(i + 1), 828), cases[i].second) << cases[i].first;
  }
}

// A name keeps 38 characters of its 40 bytes, and a path 79 of 80 with a closing zero. The cut
// path loses its final backslash, while the short one gets it.
TEST_F(LegacyExport, LongTextsAreCutInsideTheirFields) {
  const std::string name(45, 'n');
  const std::string path = "C:\\" + std::string(100, 'p');
  const std::string record = records(kClasses + "FileArea " + name + "\nType Slow\nDownload " +
                                     path + "\nUpload C:\\up\nEnd\n" + kOneMsgArea)[0];
  EXPECT_EQ(record.substr(8, 40), field(name.substr(0, 38), 40));
  EXPECT_EQ(record.substr(398, 160), terminated(path.substr(0, 79)) + field("C:\\up\\", 80));
}

// A is the lowest class and has no flags, so its level is -2, read here as 0xFFFE. C has the flags
// of E and two more, which lifts it from 7 to 10. B reaches 11, the same as NoAccess.
TEST_F(LegacyExport, AClassWithoutAnOldLevelIsJudgedByItsFlagsOrItsPosition) {
  const std::string classes =
      "Access A\nLevel 1\nEnd\n"
      "Access B\nLevel 2\nFlags Hangup NoLimits\nEnd\n"
      "Access C\nLevel 3\nFlags NoFileLimit UploadAny\nMailFlags ShowPvt MsgAttrAny\nEnd\n"
      "Access D\nLevel 4\nMailFlags NoRealName\nEnd\n"
      "Access E\nLevel 5\nFlags NoFileLimit\nMailFlags ShowPvt\nEnd\n"
      "Access F\nLevel 6\nFlags ShowHidden\nEnd\n";
  EXPECT_THAT(levels(classes, {"A", "B", "C", "D", "E", "F", "NoAccess"}),
              ElementsAre(0xFFFE, 11, 10, 8, 7, 8, 11));
}

TEST_F(LegacyExport, TheHighestOfManyClassesTakesTheLastLevel) {
  std::string classes;
  // `to_string` takes the letter as a number, so the levels run from 65 for A to 76 for L and rise
  // with the alphabet.
  for (const char letter : std::string("ABCDEFGHIJKL")) {
    classes += "Access " + byte(static_cast<unsigned>(letter)) + "\nLevel " +
               std::to_string(letter) + "\nEnd\n";
  }
  EXPECT_THAT(levels(classes, {"J", "K", "L"}), ElementsAre(8, 10, 10));
}

TEST_F(LegacyExport, NoClassMeansTheFirstWithoutAnAliasOrElseTheLowest) {
  const std::string low = "Access Low\nLevel 10\nOldPriv 1\nAlias L\nEnd\n";
  // The End is left off so that the second case can add an alias before closing the class.
  const std::string high = "Access High\nLevel 20\nOldPriv 5\n";
  EXPECT_THAT(levels(low + high + "End\n", {"", "/A"}), ElementsAre(5, 5));
  EXPECT_THAT(levels(high + "Alias H\nEnd\n" + low, {"", "/A"}), ElementsAre(1, 1));
}

// A is negated and skipped, which leaves B at bit 9, or 0x200. The closing `!` has no key after it
// and does no harm to the result.
TEST_F(LegacyExport, ANegatedKeyIsPassedOverWithAWarning) {
  const std::string record = records(kClasses + "FileArea F\nACS /!Ab!\nEnd\n" + kOneMsgArea)[0];
  EXPECT_EQ(dword_at(record, 1112), 0x200U);
  EXPECT_THAT(result.out, HasSubstr("\nWarning for ACS '/!Ab!' - the 'not key' flag, '!', is not"));
}

TEST_F(LegacyExport, AFileThatCannotBeOpenedLeavesTheOldFilesAsTheyWere) {
  records(kClasses + kOneFileArea + kOneMsgArea);
  const auto old_files = [&] {
    return board.read("area.dat") + "|" + board.read("area.ndx") + "|" + board.read("area.idx");
  };
  const std::string before = old_files();
  {
    // The hold lasts only for this block, so the second failure below is due to the removed
    // `farea.dat` and not to the index. All three old files must survive, even the two that could
    // be opened.
    HeldFile node("area.idx");
    const RunResult held = board.compile(kClasses + kOneFileArea + kOneMsgArea, {"-2a"});
    EXPECT_EQ(held.status, 1);
    EXPECT_THAT(held.out, EndsWith("\nError opening 'C:\\Vel\\area.idx' for write!\n"));
    EXPECT_EQ(old_files(), before);
  }
  board.drive.remove("vel/farea.dat");
  const RunResult unreadable = board.compile(kClasses + kOneMsgArea, {"-2a"});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_THAT(unreadable.out, EndsWith("Error opening file data file C:\\Vel\\farea for read!\n"));
  EXPECT_EQ(old_files(), before);
}

// The order of the calls matters, as each leaves its files behind. The first needs a board with no
// `farea.dat`, and the second makes that file but must still find no `marea.dat`. Y fails as a
// lock because the keys end at X. The limit of 2239 is one byte less than two records of 1120.
TEST_F(LegacyExport, EveryFailureEndsTheRun) {
  const auto expect_fatal = [&](const std::string& text, const std::string& message,
                                const RunOptions& options = {}) {
    const RunResult failed = board.compile(kClasses + text, {"-2a"}, options);
    EXPECT_EQ(failed.status, 1);
    EXPECT_THAT(failed.out, EndsWith(message));
  };
  expect_fatal("", "Error opening file data file C:\\Vel\\farea for read!\n");
  expect_fatal(kOneFileArea, "Error opening message data file C:\\Vel\\marea for read!\n");
  expect_fatal("FileArea F\nACS Low/Y\nEnd\n" + kOneMsgArea,
               "Invalid lock `Y' in \"Low/Y\" on line 0 of CTL file!\n");
  expect_fatal("FileArea F\nACS Nobody\nEnd\n" + kOneMsgArea,
               "Invalid priv `Nobody' on line 0 of CTL file!\n");
  expect_fatal("Vel20Area C:\\nowhere\\a\n" + kOneFileArea + kOneMsgArea,
               "\nError opening 'C:\\nowhere\\a.dat' for write!\n");

  // Two records fit the buffer, so only the close can find the disk full.
  expect_fatal(kOneFileArea + kOneMsgArea,
               "Error writing to Vel 2.x-compatible area data file!\n"
               "\n\aError writing `C:\\Vel\\area.dat'!\n",
               {.file_size_limit = 2239});

  // The cut falls two bytes into the heap, after 4 bytes of file header and 66 of the record. The
  // next text has no message area, so the file is not written anew and the export reads the cut
  // one.
  board.write("marea.dat", board.read("marea.dat").substr(0, 72));
  expect_fatal(kOneFileArea, "Error reading message data file C:\\Vel\\marea!\n");
}

}  // namespace
}  // namespace velmora::test
