// The files that menus, access classes, protocols and colours become.

#include <gmock/gmock.h>

#include "board.h"
#include "ctlc/compiler.h"
#include "ctlc/menu_cmd.h"

namespace velmora::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

/// A line of a block, and the bytes that it leaves at an offset.
struct FieldCase {
  std::string line;
  std::size_t offset;
  std::string bytes;
};

void expect_fatal(const RunResult& result, const std::string& message) {
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, EndsWith(message));
}

TEST(MenuCommands, AreFoundByNameInAnyCaseAndByCode) {
  ASSERT_EQ(menu_cmd_table().size(), 112U);
  for (const MenuCommand& command : menu_cmd_table()) {
    EXPECT_EQ(menu_cmd_code(to_upper(command.name)), command.code) << command.name;
  }
  // Neither a shorter nor a longer form of a name counts as a match, and 0 means that there is no
  // such command.
  for (const char* name : {"", "a", "msg_replyx", "zz"}) EXPECT_EQ(menu_cmd_code(name), 0) << name;
  EXPECT_EQ(menu_cmd_name(202), "xtern_dos");
  EXPECT_EQ(menu_cmd_name(614), "chg_realname");
}

std::string option(unsigned command, unsigned access, unsigned modifiers, unsigned description,
                   unsigned second_text, unsigned argument, unsigned area_types) {
  // An option is 26 bytes long, with the modifiers at offset 8 and the area types at 16. The
  // access string and the three texts after the modifiers are heap offsets.
  return words({command, access, 0, 0, modifiers, description, second_text, argument}) +
         byte(area_types) + zeros(9);
}

TEST(Menus, HoldTheirHeaderOptionsAndHeap) {
  const Board board;
  board.compile(
      "Menu Main\n"
      "  Title My menu\n"
      "  NoDsp Local Echo Msg_Enter Normal \"Enter it\"\n"
      "  Stay\n"
      "  Display_File WELCOME Demo \"Show\" \"y\"\n"
      "  Msg_Reply_Area .here 5 No quotes\n"
      "End Menu\n");

  // Stay is on a line of its own, and its 0x0100 goes to the command that follows. Local and Echo
  // make 0x05; an option without such words gets 0x0F, all four kinds. The argument .here is
  // stored as the empty string at 45.
  EXPECT_EQ(board.read("main.mnu"),
            words({0, 3, 0, 20, 0xFFFF, 1, 0, 0, 0}) + option(404, 9, 0x0001, 16, 0, 0, 0x05) +
                option(102, 33, 0x0100, 38, 43, 25, 0x0F) + option(431, 46, 0, 48, 0, 45, 0x0F) +
                heap_of({"My menu", "Normal", "Enter it", "WELCOME", "Demo", "Show", "y", "", "5",
                         "No quotes"}));
}

TEST(Menus, EachWordSetsItsField) {
  const Board board;
  // The header is 18 bytes, so 18 + 8 is the first option's modifiers and 18 + 16 its area types.
  // An option width of 3 is raised to 6, and -1 becomes 80. A file without further words is set
  // for all three help levels, 0x0007 or 0x0070, while RIP alone sets none of them.
  const FieldCase cases[] = {
      {"MenuHeader Chat\nMenuHeader None", 0, word(0)},
      {"MenuHeader Message", 0, word(1)},
      {"MenuHeader File", 0, word(2)},
      {"MenuHeader Change", 0, word(3)},
      {"SilentMenuHeader Chat", 0, words({4, 0, 0, 20, 0xFFFF, 0, 0, 0, 0x0100})},
      {"MenuLength 7", 4, word(7)},
      {"OptionWidth 3", 6, word(6)},
      {"OptionWidth -1", 6, word(80)},
      {"MenuColour 30", 8, word(30)},
      {"MenuColor 31", 8, word(31)},
      {"Reset", 17, byte(0x02)},
      {"MenuFile M", 12, words({0, 1, 0x0007}) + heap_of({"M"})},
      {"MenuFile M Expert RIP", 16, byte(0x04) + byte(0x04)},
      {"HeaderFile H", 12, words({1, 0, 0x0070}) + heap_of({"H"})},
      {"HeaderFile H Novice bogus Regular", 16, byte(0x30) + byte(0)},
      {"HeaderFile H RIP", 16, byte(0) + byte(0x08)},
      {"Ctl NoCls Then UsrLocal RIP Cls", 18 + 8, word(0x022F)},
      {"Else UsrRemote ReRead NoRIP Cls", 18 + 8, word(0x04D1)},
      {"NoDsp Title x", 18, heap_of({"Title x"})},
      {"Matrix Conf Cls", 18 + 16, byte(0x0A)},
  };
  for (const auto& [line, offset, bytes] : cases) {
    board.compile("Menu m\n" + line + "\nEnd\n");
    EXPECT_EQ(board.read("m.mnu").substr(offset, bytes.size()), bytes) << line;
  }
}

TEST(Menus, ReportUnknownWordsWithTheirLines) {
  const Board board;
  const std::string out =
      board.compile("Menu m\nApp x\nMenuHeader a\nMenuFile M b\nNoDsp c d\nEnd\ne\n").out;
  for (const char* report : {"18 of `Vel.Ctl':  `a'", "19 of `Vel.Ctl':  `b'",
                             "20 of `Vel.Ctl':  `c'", "22 of `Vel.Ctl':  `e'"}) {
    EXPECT_THAT(out, HasSubstr(report));
  }
  // Four bells for four reports: the App line is passed over in silence.
  EXPECT_EQ(std::ranges::count(out, '\a'), 4);
}

TEST(Menus, AreCopiedUnderEachNameButNotOntoThemselves) {
  const Board board;
  // MAIN and main are the same file, so there is nothing to copy for the second name. A name that
  // has a directory of its own does not go under the menu path.
  EXPECT_EQ(
      board.compile("Session\nMenu Path menus\nEnd\nMenu MAIN main TOP .\\here\nEnd\n").status, 0);
  for (const char* name : {"menus/main.mnu", "menus/top.mnu", "here.mnu"}) {
    EXPECT_EQ(board.read(name), words({0, 0, 0, 20, 0xFFFF, 0, 0, 0, 0}) + heap_of({})) << name;
  }
}

TEST(Menus, FatalErrorsLeaveTheOldFile) {
  const Board board;
  std::string full = "Menu m\n";  // the empty string and 21 texts of 195 bytes make 4096
  for (int i = 0; i < 21; ++i) full += "Title " + std::string(194, 't') + "\n";
  EXPECT_EQ(board.compile(full).status, 0);

  // An empty title still needs a terminator, and the heap has no byte left for it.
  expect_fatal(board.compile(full + "Title\n"), "Error!  Menu file too big (option '')\n");
  expect_fatal(board.gralt("Menu\n", {"-p"}), "Invalid menu statement in line 2 of CTL file!\n");
  expect_fatal(board.gralt("System\nEnd\nEquipment\nEnd\nSession\nEnd\nMenu m\n", {"-p"}),
               "(Maybe MENUS.CTL\nwas included in the wrong spot?)\n");
  EXPECT_EQ(board.read("m.mnu").size(), 18U + 4096U);
}

std::string access_header(unsigned classes, unsigned heap_size) {
  // The header is 12 bytes and a class is 46, so class n starts at 12 + 46 * n, counting from 0,
  // and the heap follows the last class.
  return dword(0x8F7C9321) + words({12, classes, 46, heap_size});
}

TEST(Access, ClassesAreWrittenByLevel) {
  const Board board;
  board.compile("");
  EXPECT_EQ(board.read("access.dat"), access_header(0, 1) + zeros(1));

  board.compile(
      "System\nPath Misc m\nEnd\n"
      "Access Sysop\n Level 40000\n Desc The boss\n Alias Op\n Key z\n Cume 1\n Time 2\n Calls 3\n"
      " LogonBaud 2400\n XferBaud 115200\n FileRatio 4\n RatioFree 5\n FileLimit 70000\n"
      " UploadReward 6\n LoginFile hi\n Flags Hide NoLimits\n MailFlags ShowPvt NoRealName\n"
      " UserFlags 10\n OldPriv 7\nEnd\n"
      "Access normal\n Description normal\nEnd\n");

  // The class normal comes first because its level 10 is below 40000. Its name and description are
  // the same text and share offset 24. Speeds are stored in hundreds, 115200 as 1152. The login
  // file has no directory, so the Misc path is put before it.
  EXPECT_EQ(board.read("access.dat"),
            access_header(2, 32) + words({10, 'N', 24, 24, 0, 60, 45, 0xFFFF, 3, 3, 0, 0}) +
                dword(1000) + words({0, 0}) + zeros(12) + word(0xFFFF) +
                words({40000, 'Z', 1, 7, 16, 1, 2, 3, 24, 1152, 4, 5}) + dword(70000) +
                words({6, 19}) + dword(0xD0) + dword(0x81000000) + dword(10) + word(7) +
                heap_of({"Sysop", "The boss", "Op", "M\\hi", "normal"}) + zeros(1));
  // The fields here have 16 bits, so large values keep only their low words: 70000 becomes 4464
  // and 115200 becomes 49664.
  EXPECT_EQ(board.read("vel.prm").substr(317, 16),
            words({7, 1, 2, 70000 - 65536, 4, 2400, 115200 - 65536, 0}));
}

TEST(Access, EachWordSetsItsField) {
  const Board board;
  // A number is hexadecimal after 0x, x or $, and a word that is not a number leaves the earlier
  // value, here -2. Only a backslash marks a file name as having a directory, so /sub/hi still
  // gets the Misc path.
  const FieldCase cases[] = {
      {"Key", 2, word(0)},
      {"Logon 1200\nXfer 9600", 16, words({12, 96})},
      {"Free 8", 22, word(8)},
      {"Reward 9", 28, word(9)},
      {"Flags UploadAny ShowAllFiles Hangup NoTimeLimit", 32, dword(0xA5)},
      {"Flags DloadHidden bogus ShowHidden NoFileLimit", 32, dword(0x4A)},
      {"Mail Editor NetFree WriteRdOnly", 36, dword(0x4A000000)},
      {"Mail LocalEditor MsgAttrAny", 36, dword(0x14000000)},
      {"User 0X1f", 40, dword(31)},
      {"User $80000010", 40, dword(0x80000010)},
      {"User x10", 40, dword(16)},
      {"User -2\nUser none", 40, dword(0xFFFFFFFE)},
      {"File dir\\hi", 46, heap_of({"A", "dir\\hi"})},
      {"File /sub/hi", 46, heap_of({"A", "M\\/sub/hi"})},
  };
  for (const auto& [line, offset, bytes] : cases) {
    board.compile("System\nPath Misc m\nEnd\nAccess A\n" + line + "\nEnd\n");
    EXPECT_EQ(board.read("access.dat").substr(12 + offset, bytes.size()), bytes) << line;
  }
}

TEST(Access, ClashesAreReportedAndASecondOfOneNameIsDropped) {
  const Board board;
  const RunResult result = board.compile("Access Ann\nEnd\nAccess Al\nEnd\nAccess ANN\nEnd\n");

  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out, HasSubstr("Warning! Class `Al' has the same priv level as `Ann' (10)\n"));
  EXPECT_THAT(result.out, HasSubstr("Warning! Class `Al' has the same priv key as `Ann' (A)\n"));
  EXPECT_THAT(result.out, HasSubstr("\nError! Class `ANN' has already been defined\n"));
  // The number of classes is at offset 6. Ann and Al are both kept in spite of their clashes, and
  // ANN adds no third.
  EXPECT_EQ(word_at(board.read("access.dat"), 6), 2U);
}

TEST(Access, TheFirstTwelveOldLevelsFillTheLegacyRecords) {
  const Board board;
  std::string classes;
  for (int i = 0; i < 14; ++i) {
    classes += "Access C" + std::to_string(i) + "\nOldPriv " + std::to_string(i) + "\nEnd\n";
  }
  board.compile(classes);
  // Eleven records of 14 bytes come before this one, which holds old level 12. The word after it
  // is 9 and not 13, so the next class was not written past the twelfth record.
  EXPECT_EQ(board.read("vel.prm").substr(317 + 11 * 14, 16),
            words({12, 60, 45, 1000, 0, 300, 300}) + word(9));
}

TEST(Access, FatalErrors) {
  const Board board;
  std::string aliases = "Access A\n";
  // A replaced alias keeps its place in the heap. The empty string and the name take 3 bytes and
  // the ten aliases 2040, so the 6 bytes of the last one would make 2049.
  for (int i = 0; i < 10; ++i) aliases += "Alias " + std::string(203, 'a') + "\n";
  expect_fatal(board.gralt(aliases + "Alias five!\n"), "Error!  Access file too big (`five!')\n");
  expect_fatal(board.gralt("Access\n"), "\n\aInvalid access statement in line 2 of CTL file!\n");
}

TEST(Access, ALevelBelongsToTheLastClassThatItReaches) {
  ctlc::Compiler c;
  c.access.classes = {{.class_level = 10}, {.class_level = 20}, {.class_level = 30}};
  // The classes have to be in rising order of level. 25 has reached 20 but not 30, so it belongs
  // to class 1, and 5 has reached none. A level above the highest ends the program, and so does
  // using the -1 as an index.
  EXPECT_EQ(ctlc::priv_level_index(c, 5), -1);
  EXPECT_EQ(ctlc::priv_level_index(c, 25), 1);
  EXPECT_EQ(ctlc::priv_level_index(c, 30), 2);
  EXPECT_THROW(ctlc::priv_level_index(c, 31), ProgramExit);
  EXPECT_THROW(ctlc::access_class_at(c, -1), ProgramExit);
}

TEST(Protocols, ReplaceTheFileInTheOrderOfTheirBlocks) {
  const Board board;
  // The old content is longer than the two new records of 686 bytes, so a remnant of it would
  // show.
  board.write("protocol.vel", std::string(5000, 'o'));
  board.compile(
      "Protocol Fast One\n Type Batch\n Type Errorlevel\n LogFile a.log x\n ControlFile a.ctl x\n"
      " DownloadCmd " +
      std::string(130, 'd') +
      "\n UploadCmd get %p \n DownloadString s %s\n"
      " UploadString r %s\n DownloadKeyword \"say \"\"hi\"\"\" x\n UploadKeyword two words\n"
      " FilenameWord 3\n DescriptWord 4\nEnd\n"
      "Protocol\n Type Batch\nEnd\n"
      "Protocol Slow\n Type Bi\n Type Opus\n UploadKeyword \"open\nEnd\n");

  // Texts are cut to leave room for a terminator, 130 letters to 119. An unquoted keyword takes
  // the rest of its line; a quoted one ends at its closing quote, and a doubled quote inside gives
  // one. In the second record the upload keyword starts at 2 + 640 = 642. The block without a name
  // leaves no record.
  EXPECT_EQ(board.read("protocol.vel"),
            word(0x0B) + field("Fast One", 40) + field("a.log", 120) + field("a.ctl", 120) +
                field(std::string(119, 'd'), 120) + field("get %p ", 120) + field("s %s", 40) +
                field("r %s", 40) + field("say \"hi\"", 40) + field("two words", 40) +
                words({3, 4}) + word(0x15) + field("Slow", 640) + field("open", 44));
  const std::string prm = board.read("vel.prm");
  EXPECT_EQ(prm.substr(487, 16), byte(0xC0) + zeros(15));
  // The stored words are offsets from 829. The block without a name takes no place, so Slow is
  // second.
  EXPECT_EQ(text_at(prm, 829 + word_at(prm, 695)), "Fast One");
  EXPECT_EQ(text_at(prm, 829 + word_at(prm, 697)), "Slow");
}

TEST(Protocols, AreAtMostSixteen) {
  const Board board;
  std::string blocks = "Session\nProtocolCtl other.vel\nEnd\n";
  for (int i = 0; i < 17; ++i) blocks += "Protocol P\nEnd\n";
  expect_fatal(board.compile(blocks), "\n\aError!  Too many external protocols, line 53.\n");
  // The sixteen records before the fatal one stay in the file.
  EXPECT_EQ(board.read("other.vel").size(), 16U * 686U);
}

TEST(Colours, EachItemHasItsByte) {
  const Board board;
  board.compile("");
  EXPECT_EQ(board.read("colours.dat"),
            "\x70\xF0\x70\x1F\x1E\x1E\x70\x47\x1F\x1E\x17\x1A\x1E\x1F\x1F\x1B\x0E\x0F");

  board.compile(
      "Colours\nSTATUS BAR Blink Yellow On Red\nStatus Chat lightgreen on lightblue\n"
      "Status Key on white\nPopup Text white on\nPopup Border black on green blinking\n"
      "Popup Highlight blue\nPopup List cyan\nPopup LSelect magenta\nWFC Status brown\n"
      "WFC StatusBor grey\nWFC Modem darkgray\nWFC ModemBor lightblue\nWFC Keys lightcyan\n"
      "WFC KeysBor lightred\nWFC Activity lightmagenta\nWFC ActivityBor green on gray\n"
      "WFC Name darkgrey on blue\nWFC Line red\n");
  // A byte is 0x80 for blinking, plus 16 times the background, plus the foreground: blinking
  // yellow on red is 0x80 + 4 * 16 + 14 = 0xCE. The background has three bits, so lightblue, 9,
  // becomes 1 and gives 0x1A. A side that is left out counts as 0, so "white on" gives 0x0F.
  EXPECT_EQ(board.read("colours.dat"),
            "\xCE\x1A\x70\x0F\xA0\x01\x03\x05\x06\x07\x08\x09\x0B\x0C\x0D\x72\x18\x04");
}

TEST(Colours, MistakesAreReported) {
  const Board board;
  const RunResult result =
      board.compile("Colours\nMenu Name yellow\nApp x\nStatus\nStatus Bar purple on blue\n");

  EXPECT_EQ(result.status, 0);
  for (const char* report :
       {"statement 'Menu Name' is\nobsolete in this version of Velmora (line 17 of 'Vel.Ctl').\n",
        "`App x'?", "`Status '?", "\n\aInvalid colour `purple'\n"}) {
    EXPECT_THAT(result.out, HasSubstr(report));
  }
  // The unknown foreground counts as 0, and the blue background is still stored.
  EXPECT_EQ(byte_at(board.read("colours.dat"), 0), 0x10U);
}

}  // namespace
}  // namespace velmora::test
