/*
 * Compiles message and file area blocks on a temporary board and compares the data files, indexes,
 * message bases and printed text with what the source lines call for. The fixture puts the text in
 * an included file, runs the compiler, and splits a data file into stored areas whose words are
 * looked up by offset. Some tests compare whole files, so their heap offsets follow from the order
 * of the statements. Others limit the file size, hold a file or put a directory in its place, to
 * see how a run ends and what it leaves on disk.
 */
#include <gmock/gmock.h>

#include "btree/trackc.h"
#include "ctlc/area_files.h"
#include "ctlc/board.h"
#include "msgbase/name_hash.h"

namespace velmora::test {
namespace {

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kMsgMagic = dword(0x1A49023F);
const std::string kFileMagic = dword(0x1A01953A);

class Areas : public ::testing::Test {
 protected:
  /// Compiles AREAS.CTL, so that line numbers count from the start of the text.
  RunResult compile(std::string_view text, const std::vector<std::string>& switches = {"-u"},
                    const RunOptions& options = {}) const {
    board.write_text("areas.ctl", text);
    return board.compile("Include areas.ctl\n", switches, options);
  }

  std::vector<StoredArea> msg_areas() const { return areas_in(board.read("marea.dat")); }
  std::vector<StoredArea> file_areas() const { return areas_in(board.read("farea.dat")); }

  Board board;
};

TEST_F(Areas, EveryStatementOfAMessageAreaReachesItsField) {
  const RunResult result = compile(
      "MsgArea Chat\n"
      "  ACS 10/A\n"
      "  Path C:\\vel\\chat   ; the base\n"
      "  Tag CHAT%echo tag\n"
      "  Desc old\n"
      "  Description Fast;slow\n"
      "  Origin 1:2/3.4 5:6/7 My BBS\n"
      "  MenuName MSG ALT\n"
      "  Override Menu Msg_Reply 20 Reply\n"
      "  Override M2 msg_kill 30\n"
      "  Style Pvt Echo NoMailCheck\n"
      "  Renum Max 500\n"
      "  Renum Days 30\n"
      "  Renum\n"
      "  Barricade B1 B2\n"
      "  App anything at all\n"
      "  AttachPath\n"
      "eNd of it\n");
  // The error messages ring the bell, so output without one means that no line was complained of.
  EXPECT_THAT(result.out, Not(HasSubstr("\a")));

  // The path was stored with a backslash, which then became a second terminator.
  const std::string heap =
      heap_of({"Chat", "10/A", terminated("C:\\vel\\chat"), "CHAT", "old", "Fast", "My BBS", "MSG",
               "ALT", "Menu", "20", "M2", "30", "B1", "B2", ""});
  // The words from offset 8 to 22 point into the heap: Chat is at 1, 10/A at 6 and the path at 11.
  // The path takes 13 bytes with its two terminators, which puts CHAT at 24. The first description
  // stays in the heap at 29, but the field points at Fast, at 33. The style 0x0011 is Echo and
  // Pvt.
  const std::string record = words({66, 2, 74, 0, 1, 6, 11, 24, 33, 38, 49, 45, 0x0011}) +
                             words({1, 2, 3, 4, 5, 6, 7, 0}) + words({1, 2, 30, 500, 0, 70, 67}) +
                             dword(0) + word(73) + zeros(4);
  // The last override is stored first. Its words are the command, the key letter, and the offsets
  // of the access string and the menu name: 64 is "30" and 61 is "M2".
  const std::string overrides = words({412, 0, 64, 61}) + words({405, 'R', 58, 53});
  EXPECT_EQ(board.read("marea.dat"), kMsgMagic + record + overrides + heap);
  EXPECT_FALSE(board.exists("farea.dat"));
}

TEST_F(Areas, EveryStatementOfAFileAreaReachesItsField) {
  compile(
      "FileArea Games\n  ACS 10\n  Download C:\\FILES \n  Upload\n  FileList LIST\n  Desc Fun\n"
      "  MenuName F1 F2\n  Barricade B1 B2\n  Type Free NoIndex\n  Override M file_kill 99\n");

  const std::string heap = heap_of(
      {"Games", "10", "C:\\FILES\\", "\\", "LIST", "Fun", "F1", "F2", "B1", "B2", "M", "99"});
  // Free sets the bits of both FreeTime and FreeSize, 0x0300, and NoIndex adds 0x0400. The back
  // link is 0 because the only area is first and last at once.
  const std::string record = words({64, 1, 48, 0, 7, 1, 10, 20, 22, 27, 34, 31, 40, 37}) +
                             dword(0) + word(0x0700) + zeros(30);
  EXPECT_EQ(board.read("farea.dat"), kFileMagic + record + words({507, 0, 45, 43}) + heap);
  // No answer is typed in this run; under -u the directory is made without one.
  EXPECT_TRUE(board.drive.exists("files"));
}

TEST_F(Areas, StyleAndTypeWordsSetTheirBits) {
  // The value 2 is the default, which Pub also sets and Pvt alone removes. In the last row Echo
  // lies beyond the words that are read from one line, so only Net adds its 8.
  const std::pair<std::string, unsigned> styles[] = {
      {"Loc Local", 2},
      {"Pvt", 1},
      {"Private Public", 3},
      {"pvt pub", 3},
      {"HiBit HighBit", 6},
      {"Net Matrix", 10},
      {"Echo EchoMail", 0x12},
      {"Conf Conference", 0x22},
      {"Anon Anonymous", 0x42},
      {"NoNameKludge", 0x82},
      {"RealName", 0x102},
      {"Alias", 0x202},
      {"Audit", 0x402},
      {"ReadOnly", 0x802},
      {"Hidden", 0x1002},
      {"sdm Attach vortel", 0x2002},
      {"loc loc loc loc loc loc loc loc loc loc loc loc loc loc Net Echo", 10},
  };
  const std::pair<std::string, unsigned> types[] = {
      {"Slow", 1},          {"Staged", 2},
      {"NoNew", 4},         {"cd", 7},
      {"Hidden", 8},        {"DateAuto", 0x10},
      {"DateManual", 0x20}, {"DateList", 0x40},
      {"FreeTime", 0x100},  {"FreeSize FreeBytes", 0x200},
  };
  std::string text;
  for (const auto& style : styles) text += "MsgArea M\nPath m\nStyle " + style.first + "\nEnd\n";
  for (const auto& type : types) text += "FileArea F\nType " + type.first + "\nEnd\n";
  EXPECT_THAT(compile(text).out, Not(HasSubstr("\a")));

  for (std::size_t i = 0; i < std::size(styles); ++i) {
    // Areas are stored in the order of their blocks, so row i of the table made area i.
    EXPECT_EQ(msg_areas().at(i).word(24), styles[i].second) << styles[i].first;
  }
  for (std::size_t i = 0; i < std::size(types); ++i) {
    EXPECT_EQ(file_areas().at(i).word(32), types[i].second) << types[i].first;
  }
}

TEST_F(Areas, AddressesComeFromTheMatrixSectionUnlessTheOriginGivesThem) {
  const std::string areas = "MsgArea A\nPath a\nEnd\nMsgArea B\nPath b\nOrigin . 2:3/4 Here\nEnd\n";
  compile("Matrix\nAddress 1:10/20.5\nAddress 7:8/9.1\nEnd\n" + areas);
  EXPECT_EQ(msg_areas().at(0).record.substr(26, 16), words({1, 10, 20, 5, 7, 8, 9, 1}));
  // The full stop keeps the first address. 2:3/4 gives no point, so its 1 comes from the second
  // Matrix address, 7:8/9.1.
  EXPECT_EQ(msg_areas().at(1).record.substr(26, 16), words({1, 10, 20, 5, 2, 3, 4, 1}));
  EXPECT_EQ(msg_areas().at(1).text(18), "Here");

  compile("Matrix\nAddress 1:10/20.0\nAddress 7:8/9\nEnd\n" + areas);
  // With no point in either address, the first one fills both places.
  EXPECT_EQ(msg_areas().at(0).record.substr(26, 16), words({1, 10, 20, 0, 1, 10, 20, 0}));
}

TEST_F(Areas, DivisionsNestAndEveryRecordIsLinkedAndIndexed) {
  compile(
      "FileDivisionBegin Net 10 list.bbs The nets\n"
      "FileDivisionBegin Continental\n"
      "FileArea Mail\nEnd\n"
      "FileDivisionEnd\n"
      "FileArea X\nEnd\n"
      "FileDivisionEnd\n");
  // A back link is the size of the record before, heap included: Net takes 64 + 26 = 90 bytes, so
  // the next area starts at 94 and holds 90. The first holds 4 - 401 = -397, which leads to the
  // last. The closing record of a division has no name, and its level is that of the record that
  // opened it.
  const struct {
    std::string name;
    unsigned level, type, offset;
    int back_link;
  } expected[] = {
      {"Net", 0, 0x4000, 4, 4 - 401},
      {"Net.Continental", 1, 0x4000, 94, 90},
      {"Net.Continental.Mail", 2, 0, 178, 84},
      {"", 1, 0x8000, 264, 86},
      {"Net.X", 1, 0, 330, 66},
      {"", 0, 0x8000, 401, 71},
  };
  const std::vector<StoredArea> areas = file_areas();
  ASSERT_EQ(areas.size(), std::size(expected));
  std::string index;
  for (std::size_t i = 0; const auto& [name, level, type, offset, back_link] : expected) {
    const StoredArea& area = areas[i++];
    EXPECT_EQ(area.text(10), name);
    EXPECT_EQ(area.word(6), level);
    EXPECT_EQ(area.word(32), type);
    EXPECT_EQ(static_cast<int>(dword_at(area.record, 28)), back_link);
    // Net.Continental is exactly 15 characters long, so it and Net.Continental.Mail have the same
    // text in the index and differ in hash and offset.
    index += field(name.substr(0, 15), 16) + dword(vt_name_hash(name)) + dword(offset);
  }
  EXPECT_EQ(board.read("farea.idx"), index);
  EXPECT_EQ(areas[0].heap, heap_of({"Net", "The nets", "10", "list.bbs"}));
  EXPECT_EQ(areas[0].text(16), "list.bbs");
  EXPECT_EQ(areas[3].heap, zeros(2));
  // The access string has an empty string of its own at 1, while the name uses the one at the
  // start of the heap.
  EXPECT_EQ(areas[3].word(8), 1U);
}

TEST_F(Areas, AMessageDivisionGetsTheDefaultsButNoBase) {
  compile("Matrix\nAddress 1:2/3\nEnd\nMsgDivisionBegin D 10 menu\\ Text\nMsgDivisionEnd\n");
  // The opening record is 66 + 17 = 83 bytes, so the closing one starts at 87 and the first link
  // is 4 - 87 = -83. The address words from offset 26 stay zero: a division takes nothing from the
  // Matrix section there.
  const std::string begin = field(words({66, 0, 17, 0, 1, 8, 11, 0, 3, 0, 0, 0, 0x4002}), 44) +
                            field(word(2), 12) + field(dword(static_cast<u32>(-83)), 10) +
                            heap_of({"D", "Text", "10", terminated("menu")});
  const std::string end = field(words({66, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x8002}), 44) +
                          field(word(2), 12) + field(dword(83), 10) + zeros(2);
  EXPECT_EQ(board.read("marea.dat"), kMsgMagic + begin + end);
  EXPECT_FALSE(board.exists("menu.vtd"));
}

TEST_F(Areas, AFullStopInADivisionNameCannotTakeTheLevelBelowZero) {
  compile("FileDivisionBegin A.B\nFileDivisionEnd\nFileDivisionEnd\nFileArea F\nEnd\n");
  // Both closing statements wrote a record, although only one division was opened, so F is the
  // fourth area.
  const StoredArea area = file_areas().at(3);
  EXPECT_EQ(area.text(10), "F");
  EXPECT_EQ(area.word(6), 0U);
}

TEST_F(Areas, MistakesAreReportedAndTheRunGoesOn) {
  const auto msg = [](const std::string& line) { return "MsgArea A\nPath a\n" + line + "\nEnd\n"; };
  const auto unknown = [](const std::string& name) {
    return "line 3 of `Areas.Ctl':  `" + name + "'?";
  };
  const std::pair<std::string, std::string> cases[] = {
      {msg("Download x"), unknown("Download")},
      {msg("Style Pub Loud"), unknown("Loud")},
      {msg("Renum size 5"), unknown("size")},
      {msg("Override"), "Error!  No menu name specified for override on line 3!\n"},
      {msg("Override M msg_kill"),
       "Error!  No access control string specified for override on line 3!\n"},
      {msg("MenuName M"),
       "\n\aError!  Two arguments must be specified for the MenuName keyword!\n"},
      {msg("Barricade B"), "keyword on line 3!\nCompiling Area:    A"},
      {msg("Origin My 1/2"), "First word after 'Origin' on line 3 must be a network address.\n"},
      {msg("Origin ."), "Second word after 'Origin' on line 3 must be a network address.\n"},
      {msg("Owner ABCDE"), "Error!  Owner \"ABCDE\" is too long (must be <= 4 chars)\n"},
      {msg("Desc " + std::string(114, 'd') + "rest"), "line 4 of `Areas.Ctl':  `rest'?"},
      {"FileArea F\n\nType CDROM\nEnd\n", unknown("CDROM")},
      {"FileArea F\nBarricade\nEnd\n", "Two args needed for Barricade keyword on line 2!\n"},
      {"FileArea F.G\nEnd\n", "Invalid character ('.') in area/division name on line 2!\n"},
      {"MsgDivisionBegin A.B\n", "Invalid character ('.') in area/division name on line 2!\n"},
      {"MsgDivisionEnd\n", "MsgDivisionEnd on line 2 has no correspondig MsgDivisionBegin!\n"},
      {"MsgDivisionBegin D\nFileDivisionEnd\n", "line 3 has no correspondig FileDivisionBegin!\n"},
      {"MsgArea A\nEnd\n", "\a\nError creating area !\n"},
      {"MsgArea A\nPath Q:\\msg\\a\nEnd\n", "\a\nError creating area Q:\\msg\\a!\n"},
  };
  for (const auto& [text, message] : cases) {
    const RunResult result = compile(text);
    EXPECT_EQ(result.status, 0) << text;
    EXPECT_THAT(result.out, HasSubstr(message));
  }
}

TEST_F(Areas, WhatWasRefusedIsNotStored) {
  const RunResult result = compile(
      "MsgArea A\nPath a\nOverride M msg_nonsense 10\nStyle *.MSG Audit Attach Echo\nEnd\n");
  const std::string where = " can only be used in Vortel areas! (area ending on line 6)\n";
  EXPECT_THAT(result.out, AllOf(HasSubstr("`msg_nonsense'?"), HasSubstr("Style Audit" + where),
                                HasSubstr("Style Attach" + where)));
  const StoredArea area = msg_areas().at(0);
  EXPECT_EQ(area.overrides, "");
  // Neither M nor 10 from the refused override is left in the heap. The path of a *.MSG area names
  // a directory, so it gains a backslash.
  EXPECT_EQ(area.heap, heap_of({"A", "a\\"}));
  // Audit, 0x0400, and Attach, 0x2000, were dropped; Echo and the default 2 stay.
  EXPECT_EQ(area.word(24), 0x0012U);
  EXPECT_EQ(area.word(44), 1U);
}

TEST_F(Areas, NamesAndHeapsFillToTheirLimitAndNoFurther) {
  const auto named = [](std::size_t length) {
    // "D." comes before the name, so 117 letters make 119. The whole statement is longer than
    // that, which shows that an opening line is not split as the lines inside an area are.
    return "FileDivisionBegin D\nFileArea " + std::string(length, 'n') + "\nEnd\n";
  };
  const auto division = [](std::size_t length) {
    return "\nFileDivisionBegin " + std::string(length, 'd') + "\n";
  };
  const auto filled = [](std::size_t length) {  // 3 bytes for the name, 2000, and the last text
    std::string text = "FileArea F\n";
    for (int i = 0; i < 20; ++i) text += "Desc " + std::string(99, 'x') + "\n";
    // With 44 letters the heap holds 3 + 20 * 100 + 45 = 2048 bytes, so one letter more does not
    // fit.
    return text + "Desc " + std::string(length, 'y') + "\nEnd\n";
  };
  const std::string too_long = "on line 2 of CTL file is too long (must be <= 119 chars)\n";
  const std::array<std::string, 3> cases[] = {
      {named(117), named(118), too_long},
      {division(118), division(119), too_long},
      {filled(44), filled(45), "heap is full!  (No more than 2048 bytes allowed.)\n"},
  };
  for (const auto& [fits, overflows, message] : cases) {
    EXPECT_EQ(compile(fits).status, 0);
    const RunResult result = compile(overflows);
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith(message));
  }
}

TEST_F(Areas, AKindThatIsNotWrittenIsOnlyCounted) {
  board.write("marea.dat", "as it was");
  const RunResult result = compile(
      "MsgDivisionEnd\nMsgArea A\nNonsense\nPath a\nEnd;\nFileArea F\nWrong\nEnd\n", {"-af"});
  EXPECT_THAT(result.out, AllOf(HasSubstr("line 7 of `Areas.Ctl':  `Wrong'?"),
                                Not(HasSubstr("Nonsense")), Not(HasSubstr("Error"))));
  EXPECT_EQ(board.read("marea.dat"), "as it was");
  EXPECT_FALSE(board.exists("a.vtd"));
}

TEST_F(Areas, FilesThatCannotBeWrittenEndTheRun) {
  const auto expect_fatal = [](const RunResult& result, const std::string& message) {
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith(message));
  };
  const std::string area = "FileArea F\nEnd\n";
  expect_fatal(board.gralt(area), "\"Files farea\"\nkeyword in the Session Section.\n");
  // Three bytes cannot hold the 4-byte magic. Below, 23 is one short of an index entry, and 70 is
  // one short of the data file: 4 + 64 + 3 = 71.
  expect_fatal(compile(area, {"-a"}, {.file_size_limit = 3}),
               "\aError writing key to file data file C:\\Vel\\farea.dat\n");
  expect_fatal(compile(area, {"-a"}, {.file_size_limit = 23}), "`C:\\Vel\\farea.idx'!\n");
  expect_fatal(compile(area, {"-a"}, {.file_size_limit = 70}), "`C:\\Vel\\farea.dat'!\n");

  board.make_directory("marea.idx");
  expect_fatal(compile("MsgDivisionBegin D\n"),
               "\nCan't open msg area index file C:\\Vel\\marea.idx!\n");
}

TEST_F(Areas, AnIndexThatANodeHoldsLeavesBothFilesAsTheyWere) {
  const struct {
    std::string kind;
    std::string removed;  ///< before the run
    std::string message;
  } cases[] = {
      {"marea", "", "\nCan't open msg area index file C:\\Vel\\marea.idx!\n"},
      {"marea", "marea.dat", "\nCan't open msg area index file C:\\Vel\\marea.idx!\n"},
      {"farea", "", "Can't open file area index file C:\\Vel\\farea.idx!\n"},
  };
  for (const auto& [kind, removed, message] : cases) {
    ASSERT_EQ(compile("MsgArea A\nPath a\nEnd\nFileArea F\nEnd\n").status, 0);
    if (!removed.empty()) board.drive.remove("vel/" + removed);
    const auto pair = [&] {
      const auto read = [&](const std::string& name) {
        // A missing file reads differently from an empty one, so a data file that the failed run
        // left behind would show.
        return board.exists(name) ? board.read(name) : "(none)";
      };
      return read(kind + ".dat") + "|" + read(kind + ".idx");
    };
    const std::string before = pair();

    HeldFile node(kind + ".idx");
    const RunResult result = compile("MsgArea B\nPath b\nEnd\nFileArea G\nEnd\n", {"-x", "-u"});
    EXPECT_EQ(result.status, 1) << kind;
    EXPECT_THAT(result.out, EndsWith(message)) << kind;
    EXPECT_EQ(pair(), before) << kind << removed;
  }
}

TEST_F(Areas, AnIndexThatCannotBeMadeTakesAwayTheDataFileThatWasMadeForIt) {
  // The index leads to a drive that is not mounted, so it is missing but cannot be made.
  std::filesystem::create_symlink(board.drive.path("unmounted/marea.idx"),
                                  board.drive.path("vel/marea.idx"));
  const RunResult result = compile("MsgArea A\nPath a\nEnd\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, EndsWith("\nCan't open msg area index file C:\\Vel\\marea.idx!\n"));
  EXPECT_FALSE(board.exists("marea.dat"));
}

TEST_F(Areas, MissingDirectoriesAreOfferedButNotForASlowMedium) {
  const RunResult result = compile(
      "MsgArea A\nPath C:\\yes\\deep\\a\nEnd\n"
      "MsgArea B\nPath C:\\no\\b\nStyle sdm\nEnd\n"
      "FileArea CD\nDownload C:\\cd\nType CD\nEnd\n"
      "FileArea F\nDownload C:\\down\nUpload C:\\up\nEnd\n",
      {"-a"}, {.input = "y\nn\ny\n"});
  // The three answers go to yes\deep, no\b and down, in that order. A message base needs its
  // parent directory, since the last part of its path is the stem of its file names, but a *.MSG
  // area needs the whole path. The CD area uses up no answer, and the upload directory is not
  // made.
  EXPECT_THAT(result.out, AllOf(HasSubstr("Create dir `C:\\yes\\deep' [Y,n]? "),
                                HasSubstr("Error creating area C:\\no\\b\\!\n"),
                                HasSubstr("Create dir `C:\\down\\' [Y,n]? ")));
  EXPECT_THAT(board.drive.list(), ::testing::ElementsAre("down", "vel", "yes"));
  EXPECT_TRUE(board.drive.exists("yes/deep/a.vti"));
  // Area B is stored even though its directory was refused.
  EXPECT_EQ(msg_areas().size(), 2U);
}

TEST_F(Areas, ALimitThatIsNotGivenStaysAsTheBaseHasIt) {
  compile("MsgArea A\nPath a\nRenum Max 200\nRenum Days 9\nEnd\n");
  compile("MsgArea A\nPath a\nRenum Days 30\nEnd\n");
  // Max is still 200 from the first run, while Days went from 9 to 30.
  EXPECT_EQ(board.read("a.vtd").substr(124, 6), dword(200) + word(30));

  // The limits are at offset 124 of the base, beyond the 100 bytes that this run may write.
  const RunResult result =
      compile("MsgArea A\nPath a\nRenum Max 5\nEnd\n", {"-am"}, {.file_size_limit = 100});
  EXPECT_THAT(result.out, HasSubstr("\a\nError updating area a!\n"));
}

TEST_F(Areas, ADamagedBaseIsReportedAndLeftAlone) {
  board.write("a.vtd", "not a base header");
  board.write("a.vti", "nor an index");
  EXPECT_THAT(compile("MsgArea A\nPath a\nEnd\n").out, HasSubstr("Error creating area a!\n"));
  EXPECT_EQ(board.read("a.vtd"), "not a base header");
}

TEST_F(Areas, AnOwnerIsRecordedForItsOwnAreaOnly) {
  compile("MsgDivisionBegin D\nMsgArea A\nPath a\nOwner abcde\nEnd\nMsgArea B\nPath b\nEnd\n");
  const TrackHandle track = trk_open("trk", false);
  ASSERT_TRUE(track);
  // The owner is cut to four characters, put in capitals and filed under the area's full name with
  // its division.
  EXPECT_EQ(trk_find_area_owner(*track, "D.A"), "ABCD");
  EXPECT_EQ(trk_find_area_owner(*track, "D.B"), std::nullopt);
}

TEST_F(Areas, AnOwnerThatCannotBeRecordedIsAWarning) {
  // A directory in place of the index file makes the recording fail, but the run goes on.
  board.make_directory("trkarea.i00");
  const RunResult result = compile("MsgArea A\nPath a\nOwner SYS\nEnd\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out, HasSubstr("\nWarning!  Can't record the owner of area A "));
}

}  // namespace
}  // namespace velmora::test
