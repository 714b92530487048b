// The parameter file: what each statement does to it, and its heap.

#include <gmock/gmock.h>

#include <map>

#include "board.h"

namespace velmora::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs the control file compiler on small control files and checks the `vel.prm` it writes, or the
// message with which it gives up. Most Statements tests hand rows of expected differences to
// `expect_effects`, which lays them over one picture of the untouched record, so a stray change to
// another field fails too. In the file a fixed record comes first, then a heap of zero-ended texts
// to which the record's text fields point. The PrmHeap tests check how the heap shares and limits
// its space, the Languages tests the sizes taken from language files.
constexpr std::size_t kRecordSize = 829;
// From here to the end of the record lie (829 - 547) / 2 = 141 words, each the offset of a text in
// the heap. Offset 0 is the empty text at the heap's start, and so stands for a field that is not
// set.
constexpr std::size_t kFirstTextField = 547;

/// Values by their offset in the record.
using Fields = std::map<std::size_t, std::string>;

// A count of zero or less gives an empty string.
std::string repeated(const std::string& bytes, int times) {
  std::string all;
  while (times-- > 0) all += bytes;
  return all;
}

// Lays the values over its own copy of `bytes`, in ascending offset, the order of the map. A value
// covers whole bytes, so for a flag byte it must include the bits that the default sets: `Ask
// Phone` expects 0x0A at 504, the default 0x02 with 0x08 added.
std::string with(std::string bytes, const Fields& fields) {
  for (const auto& [offset, value] : fields) bytes = patched(bytes, offset, value);
  return bytes;
}

/// The record up to its first text field, when no statement has changed it.
std::string default_numbers() {
  // Seven words make 14 bytes, and 12 copies from 317 end at 485, where the word 9 follows that
  // `External Protocol Errorlevel` replaces.
  const std::string legacy_priv =
      word(0) + word(60) + word(60) + word(400) + word(0) + word(300) + word(300);
  // Zeros fill whatever the list does not name. The 37 words of 0xFFFF from 35 are three for
  // `Message Show`, 16 for `Message Edit Ask` from 41, 16 for `Message Edit Assume` from 73, and
  // two more at 105 and 107, which `Assume FromFile` and `Min RIP Baud` set.
  return with(zeros(kFirstTextField),
              {{0, "J" + byte(9) + word(829)},
               {7, byte(1) + byte(2) + byte(2) + word(1200) + byte(0xFF) + byte(6)},
               {16, word(8) + byte(5)},
               {22, word(0x80)},
               {28, word(10)},
               {35, repeated(word(0xFFFF), 3 + 16 + 16 + 2)},
               {111, word(0xFFFF) + word(50)},
               {317, repeated(legacy_priv, 12) + word(9)},
               {504, byte(0x02)},
               {516, byte(1)},
               {531, byte(4)},
               {535, word(0xFFFF) + word(0xFFFF) + word(1) + dword(8192)}});
}

/// The texts of the minimal sections.
const Fields kDefaultTexts = {
    {553, "C:\\Vel\\"},
    {557, "C:\\Vel\\"},
    {615, "access"},
    {731, "C:\\Vel\\area.dat"},
    {733, "C:\\Vel\\area.idx"},
    {741, "[]?"},
    {771, "ZZZZZZZZZZ"},
    {773, "1"},
    {775, "ZZZZZZZZZZ"},
    {777, "1"},
    {823, "C:\\Vel\\marea"},
    {825, "C:\\Vel\\farea"},
};

/// The text fields that are set.
Fields texts_of(const std::string& prm) {
  Fields texts;
  for (std::size_t at = kFirstTextField; at < kRecordSize; at += 2) {
    // The heap begins where the record ends, so a stored offset counts from byte 829. A field that
    // was given an empty text also holds 0, and is left out.
    if (word_at(prm, at) != 0) texts[at] = text_at(prm, kRecordSize + word_at(prm, at));
  }
  return texts;
}

// One row of a table: what to write in the control file, and how the outcome differs from the
// defaults. A row without numbers and texts expects the defaults themselves. Pairs of statements
// use this to show that the second puts the default back: `Video BIOS` stores 4 at offset 8, and
// `Video IBM` after it restores 2.
struct Effect {
  std::string statement;
  Fields numbers;
  // These replace the default text of the same field; the other defaults are still expected.
  Fields texts;
  std::string message;  ///< none: the run rings no bell
};

// For a row that sets a single text field. The message stays empty, so the run must also be free
// of bells.
Effect stores(const std::string& statement, std::size_t offset, const std::string& text) {
  return {statement, {}, {{offset, text}}};
}

// Fits a fault on the first line of the statement, as the line number is fixed; rows with a later
// fault spell out their own message. `numbers` holds what took effect in spite of the fault: `File
// Date Manual dd.mm` still clears the byte at 504, but leaves 119 at its default.
Effect unknown(const std::string& statement, const std::string& word, const Fields& numbers = {}) {
  return {statement, numbers, {}, "Unknown statement in line 21 of `Vel.Ctl':  `" + word + "'?\n"};
}

/// Puts each statement on line 21, in a section of its own, and checks every field of the record.
void expect_effects(const std::string& section, const std::vector<Effect>& effects) {
  // One board serves all rows, so a value carried over from the run before would show up as a
  // difference.
  const Board board;
  // `Uses` looks for the file it names and complains if it is missing. `shown.bbs` answers for
  // plain names and `script.vm` for names after a colon: `Uses Logo :script` passes in silence,
  // while `Uses Logo :shown` is told that the file can't be found.
  board.write("shown.bbs", "");
  board.write("script.vm", "");
  for (const Effect& effect : effects) {
    SCOPED_TRACE(effect.statement);
    const RunResult result = board.compile("Access Sysop\nLevel 100\nAlias Boss\nEnd\n" + section +
                                           "\n" + effect.statement + "\nEnd\n");
    // Unknown words and missing files are reported without failing the run, so rows with a message
    // need status 0 too. A failure here leaves the function, and the rows after it are not tried.
    ASSERT_EQ(result.status, 0) << result.out;
    if (effect.message.empty()) {
      EXPECT_THAT(result.out, Not(HasSubstr("\a")));
    }
    // Any output contains the empty string, so this passes for rows without a message.
    EXPECT_THAT(result.out, HasSubstr(effect.message));

    const std::string prm = board.read("vel.prm");
    EXPECT_EQ(prm.substr(0, kFirstTextField), with(default_numbers(), effect.numbers));
    Fields texts = effect.texts;
    // `insert` keeps a key that is already there, so the row's texts must be in the map first. For
    // `File Access classes`, field 615 then keeps `C:\Vel\classes` and the default `access` is
    // dropped.
    texts.insert(kDefaultTexts.begin(), kDefaultTexts.end());
    EXPECT_EQ(texts_of(prm), texts);
  }
}

// This statement stands outside any section, and its one base name fills two fields. A name with a
// drive is left as it is, another gets the system path in front, and the word after it is ignored.
TEST(Statements, TopLevel) {
  const Board board;
  for (const auto& [base, stored] : {std::pair{"old", "C:\\Vel\\old"}, {"D:old", "D:old"}}) {
    board.compile(std::string("Vel20Area ") + base + " more\n");
    // `stored` is a plain character pointer, hence the `std::string` around the ending. The `[]`
    // works on a temporary map and gives an empty text for a field that is not set, so that case
    // fails the comparison.
    EXPECT_EQ(texts_of(board.read("vel.prm"))[731], stored + std::string(".dat"));
    EXPECT_EQ(texts_of(board.read("vel.prm"))[733], stored + std::string(".idx"));
  }
}

// Texts are treated in three ways. `Name` takes the rest of the line, inner spaces and semicolon
// included, drops blanks at the end and stops at 61 characters. A directory gets capitals and a
// closing backslash, `c:\vel\MISC` becoming `C:\Vel\Misc\`; a closing slash does not count, so
// `lang/` becomes `Lang/\`. A file name keeps its case and gets the system path in front, unless
// it starts with a drive, a backslash or a slash.
TEST(Statements, System) {
  // Byte fields keep the low eight bits of a number: `Log Level 261` stores 261 - 256 = 5, and
  // `Task 258` stores 2. `MCP Sessions x` reads as 0, which is reported and yet stored over the
  // default 1. The row with a bare `Log` shows that a line after a faulty one still takes effect.
  expect_effects(
      "System",
      {
          {"App Other anything\nApplication x"},
          stores("Name The Old  Mill ; not a comment \t", 549, "The Old  Mill ; not a comment"),
          stores("Name " + std::string(70, 'n'), 549, std::string(61, 'n')),
          stores("SYSOP Ann Lee", 547, "Ann Lee"),
          {"Snoop", {{503, byte(0x04)}}},
          {"Video BIOS", {{8, byte(4)}}},
          {"Video BIOS\nVideo IBM"},
          {"Video BIOS\nVideo IBM/Snow", {{505, byte(0x02)}}},
          unknown("Video CGA", "CGA"),
          stores("Path Misc c:\\vel\\MISC ", 555, "C:\\Vel\\Misc\\"),
          stores("Path Misc", 555, "C:\\Vel\\"),
          stores("Path Language lang/", 745, "Lang/\\"),
          stores("Path Temp temp\\", 559, "Temp\\"),
          stores("Path Outbound out", 577, "Out\\"),
          stores("Path Inbound in", 811, "In\\"),
          stores("Path IPC my ipc", 561, "My Ipc\\"),
          unknown("Path Other x", "Other"),
          stores("File Password user", 563, "C:\\Vel\\user"),
          stores("File Password D:\\bbs\\user", 563, "D:\\bbs\\user"),
          stores("File Password \\bbs\\user", 563, "\\bbs\\user"),
          stores("File Password /srv/User", 563, "/srv/User"),
          stores("File Access classes", 615, "C:\\Vel\\classes"),
          stores("Uses Callers shown.bbs ", 827, "C:\\Vel\\shown.bbs"),
          {"Uses Password user.bbs",
           {},
           {{563, "C:\\Vel\\user.bbs"}},
           "\n\aError!  Can't find file `user', line 21 of CTL file!\nCompiling Section: System"},
          {"Uses Other x",
           {},
           {},
           "`Other'?\nCompiling Section: System\n\aError!  Can't find file `x'"},
          stores("Log File logs\\vel.log", 565, "C:\\Vel\\logs\\vel.log"),
          {"Log Mode Trace\nLog Mode Terse"},
          {"Log Mode Verbose", {{9, byte(4)}}},
          {"Log Level Trace", {{9, byte(6)}}},
          {"Log Level 261", {{9, byte(5)}}},
          {"Log Level 5\nLog Mode quiet", {}, {}, "`quiet'?"},
          unknown("Log\nLog Level 5", "", {{9, byte(5)}}),
          {"Task 258", {{4, byte(2)}}},
          {"Multitasker None", {{12, byte(0)}}},
          {"Multitasker DoubleDOS", {{12, byte(1)}}},
          {"Multitasker DESQview", {{12, byte(2)}}},
          {"Multitasker TopView", {{12, byte(3)}}},
          {"Multitasker MultiLink", {{12, byte(4)}}},
          {"Multitasker MSWindows", {{12, byte(5)}}},
          {"Multitasker OS/2", {{12, byte(6)}}},
          {"Multitasker PC-MOS", {{12, byte(7)}}},
          {"Multitasker None\nMultitasker Auto"},
          unknown("Multitasker Other", "Other"),
          stores("MCP Pipe \\pipe\\vel", 821, "\\pipe\\vel"),
          {"MCP Sessions 16", {{539, word(16)}}},
          {"MCP Sessions x", {{539, word(0)}}, {}, "Session count cannot be 0 in 'x' (line 21)!\n"},
          {"Reboot", {{503, byte(0x02)}}},
          {"Swap", {{506, byte(0x10)}}},
          {"DOS Close Standard Files", {{503, byte(0x10)}}},
          {"No Share", {{505, byte(0x10)}}},
          {"No SHARE.EXE", {{505, byte(0x10)}}},
          {"No Password", {{506, byte(0x20)}}},
          unknown("Baud Maximum 300", "Baud"),
      });
}

TEST(Statements, Equipment) {
  const std::string bad_port = "\n\aInvalid COM port on line 22 of CTL file!\n";
  // A port is stored as its number less one, so COM16 gives 15; `Output Local` sets a flag and
  // keeps the port. A bad baud rate brings back 1200, and a carrier mask of 0 leaves the default
  // 0x80. Handshaking masks add up: CTS is 2, and DSR after it makes 6.
  expect_effects(
      "Equipment",
      {
          {"Output COM16", {{5, word(15)}}},
          {"Output com2\nOutput com17", {}, {}, bad_port},
          {"Output com2\nOutput comx", {}, {}, bad_port},
          {"Output com2\nOutput Local", {{5, word(1)}, {503, byte(0x01)}}},
          unknown("Output lpt1", "lpt1"),
          {"Baud Maximum 38400", {{10, word(38400)}}},
          {"Baud Maximum 300\nBaud Maximum fast",
           {},
           {},
           "Invalid baud rate on line 22 of CTL file!"},
          stores("Busy ATH1|", 551, "ATH1|"),
          stores("Init ~v~AT S0=0|  ", 763, "~v~AT S0=0|"),
          stores("Ring RING", 765, "RING"),
          stores("Answer ATA|", 767, "ATA|"),
          stores("Connect CONNECT", 769, "CONNECT"),
          {"Mask Carrier 32", {{22, word(32)}}},
          {"Mask Carrier 0", {}, {}, "Equipment\aInvalid carrier mask on line 21 of CTL file!\n\n"},
          {"Mask Handshaking XON", {{24, word(1)}}},
          {"Mask Handshaking CTS", {{24, word(2)}}},
          {"Mask Handshaking CTS\nMask Handshaking DSR", {{24, word(6)}}},
          unknown("Mask Handshaking RTS", "RTS"),
          {"Send Break", {{503, byte(0x20)}}},
          {"No critical Handler", {{505, byte(0x40)}}},
          {"No Critical"},
      });
}

TEST(Statements, Matrix) {
  // Zone, net, node and point, a word each: 1:2/3 without a point. At eight bytes apiece, 15 of
  // them fill offsets 137 to 256.
  const std::string address = word(1) + word(2) + word(3) + word(0);
  expect_effects(
      "Matrix",
      {
          {"Address 2:249/106\nAddress 249/106.2",
           {{137, word(2) + word(249) + word(106) + word(0) + word(1) + word(249) + word(106) +
                      word(2)}}},
          {"Address", {{137, word(1) + word(0xFFFF) + word(0xFFFF)}}},
          {repeated("Address 1:2/3\n", 16),
           {{137, repeated(address, 15)}},
           {},
           "\n\aToo many network addresses on line 36 of CTL file!\n"},
          {"Gate NetMail", {{505, byte(0x01)}}},
          stores("Path NetInfo nodes", 557, "Nodes\\"),
          stores("FidoUser users.lst", 779, "C:\\Vel\\users.lst"),
          {"Nodelist Version 5", {{13, byte(5)}}},
          {"Nodelist Version 5\nNodelist Version 6"},
          {"Nodelist Version 7", {{13, byte(7)}}},
          {"Nodelist Version FD", {{13, byte(0x20)}}},
          unknown("Nodelist Version 8", "8"),
          {"Log EchoMail toss.log more", {{503, byte(0x40)}}, {{637, "C:\\Vel\\toss.log"}}},
          {"After Edit Exit 11", {{19, byte(11)}}},
          {"After Edit 11"},
          {"After EchoMail Exit 12", {{20, byte(12)}}},
          {"After Local Exit 13", {{21, byte(13)}}},
          {"Message Show Ctl_A to Sysop", {{35, word(100)}}},
          {"Message Show Seenby to boss/AB", {{37, word(100)}}},
          {"Message Show Private to 70", {{39, word(70)}}},
          {"Message Send Unlisted sysop&x 7", {{111, word(100) + word(7)}}},
          {"Message Edit Ask Private 5", {{41, word(5)}}},
          {"Message Edit Ask Crash 5", {{43, word(5)}}},
          {"Message Edit Ask FileAttach 5", {{49, word(5)}}},
          {"Message Edit Ask KillSent 5", {{55, word(5)}}},
          {"Message Edit Assume Hold 5", {{91, word(5)}}},
          {"Message Edit Assume FileRequest 5", {{95, word(5)}}},
          {"Message Edit Assume UpdateRequest 5", {{103, word(5)}}},
          {"Message Edit Assume FromFile 5", {{105, word(5)}}},
          {"Message Edit Assume LocalAttach 5", {{535, word(5)}}},
          {"Message Edit Ask LocalAttach", {{535, word(0)}}},
          unknown("Message Edit Refuse Crash 5", "Refuse"),
      });
}

// `Save Directories` sets one bit per drive letter in the four bytes from 511. For `cIx`, c is
// letter 2 and gives 0x04 in the first byte, i is letter 8 and gives 0x01 in the second, and x is
// letter 23, bit 7 of the third, 0x80. In `3z` the 3 is reported, and z still sets its bit at 514.
TEST(Statements, Session) {
  // `Min RIP Baud 0` takes on the `Min NonTTY Baud`, here 1200; when it is not given, the word at
  // 107 stays 0xFFFF. `MaxMsgSize 16` counts in units of 1024 and gives 16384, 100000 is stored as
  // it stands, and 4095 brings back the default 8192.
  expect_effects(
      "Session",
      {
          {"Min Logon Baud 300", {{30, word(300)}}},
          {"Min NonTTY Baud 1200", {{32, word(1200)}}},
          {"Min RIP Baud 9600", {{107, word(9600)}}},
          {"Min RIP Baud 0\nMin NonTTY Baud 1200", {{32, word(1200)}, {107, word(1200)}}},
          stores("Track Base trk", 799, "C:\\Vel\\trk"),
          stores("Track Exclude names.txt", 801, "C:\\Vel\\names.txt"),
          stores("Track View Sysop/1", 795, "Sysop/1"),
          stores("Track Modify Sysop/2", 797, "Sysop/2"),
          stores("Attach Base att", 805, "C:\\Vel\\att"),
          stores("Attach Path attached", 807, "Attached\\"),
          stores("Attach Archiver PAK", 809, "PAK"),
          {"Logon Level Sysop", {{26, word(100)}}},
          {"Logon Level NoAccess", {{26, word(0xFFFF)}}},
          {"Logon Level -3", {{26, word(0xFFFD)}}},
          {"Logon Preregistered", {{26, word(0xFFFE)}}},
          {"Logon TimeLimit 15", {{28, word(15)}}},
          {"File Date Manual\nFile Date Automatic"},
          {"File Date Automatic dd-mm-yy", {{119, word(1)}}},
          {"File Date Automatic yy-mm-dd", {{119, word(2)}}},
          {"File Date Automatic yymmdd", {{119, word(3)}}},
          {"File Date None mm-dd-yy", {{504, byte(0)}}},
          {"File Date Manual", {{119, word(0xFFFF)}, {504, byte(0)}}},
          {"File Date yymmdd\nFile Date mm/dd/yy\nFile Date mm-dd-yy\nFile Date dd"},
          unknown("File Date Manual dd.mm", "dd.mm", {{504, byte(0)}}),
          unknown("File Date Sometimes", "Sometimes"),
          {"Kill Private Ask", {{34, byte(1)}}},
          {"Kill Private Always", {{34, byte(2)}}},
          {"Kill Attach Never", {{516, byte(0)}, {537, word(0)}}},
          {"Kill Attach Always Sysop", {{516, byte(2)}, {537, word(100)}}},
          unknown("Kill Attach Sometimes 5", "Sometimes"),
          {"FileList Margin 34", {{515, byte(34)}}},
          {"After Call Exit 7", {{18, byte(7)}}},
          {"Edit Disable UserList", {{503, byte(0x80)}}},
          {"Edit Disable Plexor", {{504, byte(0x03)}}},
          {"Edit Disable Scrivo", {{504, byte(0x03)}}},
          stores("Edit Menu EDIT more", 739, "EDIT"),
          stores("Format Time %H %M", 727, "%H %M"),
          stores("Format Date a b", 729, "a b"),
          stores("Format MsgHeader a b", 641, "a b"),
          stores("Format MsgFormat a b", 643, "a b"),
          stores("Format MsgFooter a b", 645, "a b"),
          stores("Format FileHeader a b", 627, "a b"),
          stores("Format FileFormat a b", 629, "a b"),
          stores("Format FileFooter a b", 631, "a b"),
          {"Upload Check Dupe other", {{505, byte(0x80)}}},
          {"Upload Check Dupes Extension", {{505, byte(0x80) + byte(0x01)}}},
          stores("Upload Check Virus scan.bat more", 791, "C:\\Vel\\scan.bat"),
          stores("Upload Log up.log", 625, "C:\\Vel\\up.log"),
          {"Upload Space Free 100000", {{125, dword(100000)}}},
          {"MailChecker Kill 5", {{117, word(5)}}},
          {"MailChecker Reply 5", {{115, word(5)}}},
          stores("Local Editor ed %s", 573, "ed %s"),
          {"Local Input Timeout", {{505, byte(0x08)}}},
          stores("Comment Area 3 more", 781, "3"),
          {"No RealName", {{503, byte(0x08)}}},
          {"No Hogging\nArrow Keys"},
          {"Ask Phone", {{504, byte(0x0A)}}},
          {"Ask Alias", {{504, byte(0x82)}}},
          {"Ask Real Name", {{504, byte(0x82)}}},
          {"Alias System", {{504, byte(0x42)}}},
          stores("Chat External talk -x", 567, "talk -x"),
          {"Chat Capture On", {{505, byte(0x20)}}},
          {"External Protocol Errorlevel 12", {{485, word(12)}}},
          {"External BatchProtocol Errorlevel 13", {{485, word(13)}}},
          {"External BatchExitProtocol Errorlevel 14", {{485, word(14)}}},
          {"External ExitProtocol Errorlevel 15", {{485, word(15)}}},
          unknown("External Protocol Level 12", "Level"),
          {"Yell Off", {{7, byte(0)}}},
          {"Yell",
           {},
           {},
           "\aWarning!  Yell events have been moved from VEL.CTL to\nEVENTSxx.BBS.\n\n"},
          stores("Highest MsgArea 99 more", 771, "99"),
          stores("Highest FileArea 99 more", 775, "99"),
          {"Single Word Names", {{506, byte(0x04)}}},
          stores("ProtocolCtl p.vel more", 793, "C:\\Vel\\p.vel"),
          stores("MessageData m more", 823, "C:\\Vel\\m"),
          stores("FileData f more", 825, "C:\\Vel\\f"),
          stores("Area Change Keys pn? more", 741, "PN?"),
          {"Global High Bit", {{506, byte(0x02)}}},
          stores("RIP Path rip", 813, "Rip\\"),
          stores("Menu Path menus", 735, "Menus\\"),
          stores("Stage Path stage", 803, "Stage\\"),
          stores("First Menu MAIN more", 737, "MAIN"),
          stores("First File Area new more", 777, "new"),
          stores("First Message Area new more", 773, "new"),
          {"Compatible Areas", {{504, byte(0x22)}}},
          {"StatusLine", {{504, byte(0x06)}}},
          {"Charset Chinese", {{532, byte(2)}, {506, byte(0x02)}}},
          {"Charset Swedish", {{532, byte(1)}}},
          {"Input Timeout 9", {{531, byte(9)}}},
          {"Save Directories cIx", {{511, byte(0x04) + byte(0x01) + byte(0x80)}}},
          {"Save Directories 3z",
           {{514, byte(0x02)}},
           {},
           "Invalid drive `3' specified on line 21 of"},
          {"Strict Time Limit", {{506, byte(0x40)}}},
          {"MaxMsgSize 16", {{541, dword(16384)}}},
          {"MaxMsgSize 100000", {{541, dword(100000)}}},
          {"MaxMsgSize 16\nMaxMsgSize 4095"},
          {"Use UMSGIDs", {{506, byte(0x08)}}},
          {"Check ANSI", {{506, byte(0x80)}}},
          {"Check RIP", {{505, byte(0x04)}}},
      });
}

// `Welcome` fills 583, 589 and 591, but spares a field that an earlier statement set: after `File
// Rookie r`, 591 keeps `C:\Vel\r`. A leading colon stays in front of the completed path. A name
// whose file is missing is stored all the same, with a complaint.
TEST(Statements, DisplayFiles) {
  const std::string shown = "C:\\Vel\\shown";
  std::vector<Effect> effects = {
      {"Uses Welcome shown", {}, {{583, shown}, {589, shown}, {591, shown}}},
      {"File Rookie r\nFile Welcome shown", {}, {{583, shown}, {589, shown}, {591, "C:\\Vel\\r"}}},
      stores("Uses Logo :script", 579, ":C:\\Vel\\script"),
      stores("File Logo :D:tune", 579, ":D:tune"),
      {"Uses Logo a.ans", {}, {{579, "C:\\Vel\\a.ans"}}, "Can't find file `a.ans', line 21 of"},
      {"Uses Logo :shown", {}, {{579, ":" + shown}}, "Can't find file `:shown', line 21 of"},
      unknown("Uses Date shown", "Date"),
  };
  // Some names share a field: three of the help files go to 657 and two to 647.
  const std::pair<std::string, std::size_t> items[] = {
      {"logo", 579},
      {"application", 593},
      {"newuser1", 587},
      {"newuser2", 589},
      {"rookie", 591},
      {"quote", 585},
      {"daylimit", 601},
      {"timewarn", 603},
      {"tooslow", 605},
      {"locatehelp", 653},
      {"contentshelp", 655},
      {"xferbaud", 617},
      {"fileareas", 619},
      {"msgareas", 635},
      {"oskelhelp", 657},
      {"plexorhelp", 657},
      {"scrivohelp", 657},
      {"lyrnhelp", 647},
      {"trovanhelp", 647},
      {"replacehelp", 649},
      {"inquirehelp", 651},
      {"leaving", 597},
      {"returning", 599},
      {"byebye", 595},
      {"barricade", 607},
      {"badlogon", 581},
      {"nospace", 621},
      {"beginchat", 569},
      {"endchat", 571},
      {"shell_leaving", 609},
      {"shell_returning", 611},
      {"nomail", 639},
      {"notfound", 575},
      {"cant_enter_area", 613},
      {"filename_format", 623},
      {"scanhelp", 659},
      {"protocoldump", 633},
      {"tunes", 743},
      {"listhelp", 661},
      {"headerhelp", 815},
      {"entryhelp", 817},
      {"configure", 819},
  };
  for (const auto& [item, offset] : items) {
    effects.push_back(stores("Uses " + item + " shown", offset, shown));
  }
  expect_effects("Session", effects);
}

// `Packet Name` is cut to eight characters. `Phone Number` keeps its inner spaces, while
// `Archivers` and `Work Directory` take one word and ignore the `more` after it.
TEST(Statements, Reader) {
  expect_effects("Reader", {
                               stores("Archivers pack.cfg more", 783, "C:\\Vel\\pack.cfg"),
                               stores("Packet Name OLDMILLBBS", 785, "OLDMILLB"),
                               stores("Work Directory olr more", 787, "Olr\\"),
                               stores("Phone Number (555) 01 23 ", 789, "(555) 01 23"),
                               {"Max Messages 500", {{533, word(500)}}},
                           });
}

TEST(Statements, FatalOnesLeaveNoParameterFile) {
  const Board board;
  const std::pair<std::string, std::string> cases[] = {
      {"System\n\nFile Password user\n",
       "\n\aError in line 3 of control file!  The `Path System' variable MUST be\n"
       "specified before any other filenames or paths!\n"},
      {"Matrix\nLog EchoMail\n",
       "\n\aError!  No EchoToss filename specified on line 2 of control file!\n"},
      {"Matrix\nMessage Edit Ask Urgent 5\n",
       "\a\nInvalid attribute `Urgent' on line 2 of CTL file!\n"},
      {"Session\nLogon Level Later\nEnd\nAccess Later\n",
       "\a\nInvalid priv `Later' on line 2 of CTL file!\n"},
  };
  for (const auto& [control, message] : cases) {
    // The minimal sections come last here, so that lines count from 1 and the first case meets a
    // file name before any system path. In the last case `Later` is defined below its use, which
    // is too late.
    const RunResult result = board.gralt(control + "End\n" + kMinimalSections);
    EXPECT_EQ(result.status, 1);
    // The message must be the last output, which shows that the run stopped there.
    EXPECT_THAT(result.out, EndsWith(message));
    EXPECT_FALSE(board.exists("vel.prm"));
  }
}

TEST(PrmHeap, ReusesStoredTextsAndTheirEnds) {
  const Board board;
  board.make_directory("misc");
  // `Name Misc\` equals the end of the stored `C:\Vel\Misc\` and takes no space of its own. The
  // Sysop text differs from that path in case, so it is stored anew. `MCP Pipe` without a text
  // points to the empty one.
  board.compile(
      "System\nPath Misc c:\\vel\\misc\nName Misc\\\nSysop c:\\vel\\misc\\\nMCP Pipe\nEnd\n");

  const std::string prm = board.read("vel.prm");
  std::string heap;
  // The order is that of storing: the empty text, those of the minimal sections, the two new ones
  // from the statements, then the defaults. A text that several fields use stands here once.
  for (const char* text :
       {"", "C:\\Vel\\", "C:\\Vel\\marea", "C:\\Vel\\farea", "C:\\Vel\\Misc\\", "c:\\vel\\misc\\",
        "[]?", "ZZZZZZZZZZ", "1", "C:\\Vel\\area.dat", "C:\\Vel\\area.idx", "access"}) {
    heap += terminated(text);
  }
  EXPECT_EQ(prm.substr(kRecordSize), heap);
  // 1 + 8 + 13 + 13 = 35 bytes precede `C:\Vel\Misc\`, and `Misc\` begins seven bytes into it, at
  // 42.
  EXPECT_EQ(word_at(prm, 549), heap.find("Misc\\"));
  EXPECT_EQ(word_at(prm, 821), 0U);
}

TEST(PrmHeap, HoldsAtMost8191Bytes) {
  const Board board;
  // The minimal sections store 35 bytes and the defaults 56; these lines 40 times 200.
  std::string names = "System\n";
  // Two digits in front keep the texts distinct at equal length, so none is the end of another and
  // nothing is shared. 2 + 197 characters and the closing zero make 200 bytes. A later `Sysop`
  // takes over the field, but the earlier text stays in the heap.
  for (int i = 10; i < 50; ++i) {
    names += "Sysop " + std::to_string(i) + std::string(197, 'x') + "\n";
  }

  // 99 characters and their zero fill the heap exactly: 35 + 8000 + 100 + 56 = 8191.
  EXPECT_EQ(board.compile(names + "Sysop " + std::string(99, 'y') + "\n").status, 0);
  EXPECT_EQ(board.read("vel.prm").size(), kRecordSize + 8191);

  // One character more would make 8192. The default `access` is stored last, so it is the text
  // that no longer fits and that the message names.
  const RunResult result = board.compile(names + "Sysop " + std::string(100, 'y') + "\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, EndsWith("\n\aRan out of memory while adding `access' to .PRM heap.\n"));
}

// An entry takes 14 bytes, the number by which `language_file` divides to count them.
std::string heap_entry(unsigned pointers, unsigned alternates, unsigned text_size) {
  return dword(0) + word(0) + word(0) + word(pointers) + word(alternates) + word(text_size);
}

// The fixed header is 32 + 1 + 1 + 2 + 2 + 4 + 2 = 44 bytes. Its last word, 5, is the length of
// `heap` with its closing zero, which stands before the entries. `heaps` must consist of whole
// entries, or the count comes out too low.
std::string language_file(unsigned largest_table, unsigned largest_text, const std::string& heaps) {
  return field("Language", 32) + byte(heaps.size() / 14) + byte(0) + word(largest_table) +
         word(largest_text) + zeros(4) + word(5) + terminated("heap") + heaps;
}

TEST(Languages, RaiseTheSizesButHeap1IsTheFirstOnes) {
  const Board board;
  // North has the larger texts and south the larger tables, so neither file alone gives the
  // expected sizes.
  board.write("lang/north.ltf",
              language_file(30, 900, heap_entry(200, 50, 7000) + heap_entry(4, 1, 60)));
  board.write("lang/south.ltf",
              language_file(40, 800, heap_entry(250, 50, 6000) + heap_entry(9, 9, 99)));
  board.write("lang/small.ltf", language_file(0, 0, heap_entry(1, 0, 30)) + std::string(32, 't'));
  const std::string start = "System\nPath Language c:\\vel\\lang\nEnd\nLanguage\n";

  board.compile(start + "Language North\nLanguage south\n");
  const std::string prm = board.read("vel.prm");
  // The largest table, 40, is south's and the largest text, 900, north's; 2 is the number of
  // heaps. Pointers and alternates take two bytes each: in heap 0 south needs (250 + 50) * 2 = 600
  // against north's 500, while 7000 is north's text size. Heap 1 keeps north's (4 + 1) * 2 = 10
  // and 60, although south has 36 and 99.
  EXPECT_EQ(prm.substr(517, 14),
            word(40) + word(900) + word(2) + word(600) + word(7000) + word(10) + word(60));
  // The name is stored as typed, though the file is `north.ltf`.
  EXPECT_EQ(texts_of(prm)[747], "North");
  EXPECT_EQ(texts_of(prm)[749], "south");

  board.compile(start + "Language small\n");
  // With a single heap, (1 + 0) * 2 = 2 and 30 are stored, and the two words for heap 1 are 0.
  EXPECT_EQ(board.read("vel.prm").substr(523, 8), word(2) + word(30) + word(0) + word(0));
}

TEST(Languages, ThatCannotBeUsedAreFatal) {
  const Board board;
  // Usable as it stands, so the row that names it nine times fails for the number of languages
  // alone.
  const std::string whole = language_file(0, 0, repeated(heap_entry(1, 0, 2), 3));
  board.write("whole.ltf", whole);
  // One byte short of the 44 of the header.
  board.write("header.ltf", whole.substr(0, 43));
  // Lacks the last byte of the third heap entry.
  board.write("heaps.ltf", whole.substr(0, whole.size() - 1));
  const std::pair<std::string, std::string> cases[] = {
      {"Language none\n", "\nFatal error opening language file `none.LTF'!\n"},
      {"Language header\n", "`header.LTF' is too short to be a language file.\n"},
      {"Language heaps\n", "`heaps.LTF' is too short to be a language file.\n"},
      {repeated("Language whole\n", 9), "languages (no more than 8), line 25 of CTL file!\n"},
  };
  for (const auto& [statements, message] : cases) {
    const RunResult result = board.compile("Language\n" + statements);
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith(message));
    EXPECT_FALSE(board.exists("vel.prm"));
  }
}

}  // namespace
}  // namespace velmora::test
