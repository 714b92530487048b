#include <gmock/gmock.h>

#include "display/token_table.h"
#include "support/format.h"
#include "translate.h"

namespace velmora::test {
namespace {

using ::testing::HasSubstr;

std::string decompile(const TempDrive& drive, std::string_view compiled, bool split = false) {
  drive.write("back.bbs", compiled);
  EXPECT_EQ(run("cevrom", {"back", split ? "-s" : "back"}).status, 0);
  return drive.read("back.qsf");
}

void expect_sources(std::initializer_list<std::pair<std::string, std::string>> cases,
                    bool split = false) {
  const TempDrive drive;
  for (const auto& [compiled, source] : cases) EXPECT_EQ(decompile(drive, compiled, split), source);
}

TEST(Cevrom, SpellsTextAndEachKindOfCode) {
  expect_sources({
      {"", ""},
      {"Hi\t[\xdb]\r\n", "Hi\t[[\xdb]\r\n"},
      {hex("0C 17 DE 17 0D 61 43 10 'Q1'"), "[cls][iffse][msg_conf][1equal]"},
      {hex("16 01 10 9E 16 01 4E 16 01 10 0F 16 01 F5"),
       "[yellow on blue][yellow on red][white][magenta on gray]"},
      {hex("16 08 05 C8 17 'g' 09 FF"), "[locate  5 200][textsize  9 255]"},
      {hex("17 'r' 00 CA 17 'r' 7F FF"), "[menu_cmd xtern_dos][menu_cmd 32767]"},
      {hex("10 'ax,y z' 10 'fn z'"), "[acs x,y]z[acsfile n]z"},
      {hex("10 'a'") + std::string(119, 'x') + " ", "[acs " + std::string(119, 'x') + "]"},
      // Keys and an access text whose blank is the 127th or the 119th byte: the board reads no
      // further in them.
      {hex("10 'a'") + std::string(118, 'x') + hex("20 'y' 19 'Z' 05"),
       "[acs " + std::string(118, 'x') + "]yZZZZZ"},
      {hex("17 6B 49") + std::string(126, 'A') + hex("20 'BC'"),
       "[ifkey" + repeated(" 65", 126) + " 32]BC"},
      {hex("17 'sN' 17 0D 'BP' 17 's5'"), "[setpriv N][msg_attr P][setpriv 5]"},
      {hex("17 't' 05 13 01 17 't' 06 01 3C"), "[iftime GE 18:00][iftime LE 00:59]"},
      {hex("19 '-' 05 19 '[' 02 19 'x' 00"), "-----[[[["},
      // After a byte that begins no code, the text that the board takes with it, and then runs,
      // one of them of nothing: the compiler would make one run of them all.
      {hex("06 'A' 19 '-' 00 19 'A' 05 16 '1' 19 'a' 00 '111'"), "[6][65]AAAAA[22][49]111"},
      {hex("16 19 02 16 03 C8"), "[repeatseq 2 22 3 200]"},
      {hex("10 'BN' 10 'QN' 10 'FN' 10 'LN' 10 'X9'"), "[nbelow][nequal][nfile][nline][9xclude]"},
      {hex("10 '9' 12 1A 00 17 0D '?' 16 0C"), "[16]9[18][26][0][23][cr]?[22][cls]"},
  });
}

TEST(Cevrom, LabelsEveryTargetInTheOrderOfTheJumps) {
  expect_sources({
      {hex("0F 'V00016' 0F 'V00015' 'ab'"), "[goto L0][goto L1]a[/L1]b[/L0]"},
      {hex("16 0F 0F 'V00009' 06 0F 0F 'V00009'"), "[cleos][goto L0][/L0][remain][goto L0]"},
      {hex("16 0F 'Very'"), "[cleos]Very"},
      {hex("0F 'V00003' 0F 'V000147'"), "[goto L0][goto L1][/L1]7"},
      // The board plays the bytes of a repeated sequence as codes, jumps among them too.
      {hex("16 19 0A 'x' 0F 'V00014' 16 03 02 'ab'"), "[repeatseq 10 120 goto L0 22 3 2][/L0]ab"},
  });

  // The file is read in blocks of 64 KiB, and the code of this jump begins in the first.
  const std::string text(65535, 'x');
  expect_sources({{text + hex("0F 'V00000'"), "[/L0]" + text + "[goto L0]"}});

  std::string compiled;
  std::string source;
  for (int i = 0; i < 400; ++i) {
    compiled += format_text("\x0fV%05d", 7 * i);
    source += format_text("[/L%d][goto L%d]", i, i);
  }
  expect_sources({{compiled, source}});
}

TEST(Cevrom, KeepsEveryByteOfACodeThatIsCutShort) {
  expect_sources({
      {hex("'x' 16"), "x[22]"},
      {hex("16 01 10"), "[22 1 16]"},
      {hex("16 08 05"), "[locate 5]"},
      {hex("19"), "[repeat]"},
      {hex("16 19 09 'a' 0A"), "[repeatseq 9 97 10]"},
      {hex("17 'r' 01"), "[23 114 1]"},
      {hex("10 'B'"), "[16 66]"},
      {hex("10 'axy'"), "[16 97 120 121]"},
      {hex("0F 'V00'"), "[15 86 48 48]"},
  });
}

TEST(Cevrom, ReadsTheLongestCodeWhereverItFallsInALargeFile) {
  const std::string code = hex("16 19 FF") + std::string(255, 'a') + hex("02 'text'");
  const std::string source = "[repeatseq 255" + repeated(" 97", 255) + " 2]text";
  const TempDrive drive;
  EXPECT_TRUE(decompile(drive, repeated(code, 1000)) == repeated(source, 1000));
}

TEST(Cevrom, SplitsLongLinesBetweenItems) {
  const auto text = [](std::size_t length) { return std::string(length, 'x'); };
  expect_sources({{text(250), text(100) + "[\n]" + text(99) + "[\n]" + text(51)},
                  {text(90) + "\r\n" + text(100), text(90) + "\r\n" + text(100)},
                  {text(98) + "\x0c\x0c", text(98) + "[cls][\n][cls]"}},
                 true);
  expect_sources({{text(250), text(250)}});
}

TEST(Cevrom, DerivesItsNames) {
  const struct {
    const char* input;
    std::vector<std::string> args;
    const char* output;
  } cases[] = {
      {"art/logo.bbs", {"../art/logo.bbs"}, "art/logo.qsf"},
      {"art/logo.old.bbs", {"../art/logo.old.bbs", "/S"}, "art/logo.old.qsf"},
      {"art/logo.rbs", {"../art/logo"}, "art/logo.qsr"},
      {"here/logo.bbs", {"LOGO", "../x", "-s"}, "x.qsf"},
      {"here/logo.bbs", {"logo", "-s", "x"}, "here/-s.qsf"},
  };
  for (const auto& [input, args, output] : cases) {
    const TempDrive drive;
    drive.make_directory("here");
    drive.enter("here");
    drive.write(input, "Hi");
    EXPECT_EQ(run("cevrom", args).status, 0);
    EXPECT_EQ(drive.read(output), "Hi");
  }
}

TEST(Cevrom, ReportsItsWorkAndEachFailure) {
  const TempDrive drive;
  for (const char* name : {"a.bbs", "b.rbs", "c.qsf"}) drive.write(name, name);
  std::filesystem::create_symlink("/dev/stdin", drive.path("pipe.bbs"));
  EXPECT_EQ(run("cevrom", {"a"}).out,
            "\nCEVROM  The Velmora Embedded Command Decompiler, Version 3.01.\n\n"
            "Compiling `A.BBS' to `A.QSF':\n\n"
            "Pass 1: Building jump table\nPass 2: Decompiling\n\nDone!\n");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "certain length.\n"},
      {{"gone", "c"}, "Error opening `gone' for read!\n"},
      {{"pipe", "c"}, "Error opening `pipe' for read!\n"},
      {{"a", "nowhere/a"}, "Error opening `NOWHERE/A.QSF' for write!\n"},
      {{"c.qsf"}, "Will not write over `C.QSF'"},
      {{"a.bbs", "b.rbs"}, "Will not write over `B.RBS'"},
      {{"a"}, "Error writing `A.QSF'!\n"},
  };
  for (const auto& [args, message] : cases) {
    const RunResult result = run("cevrom", args, {.file_size_limit = 2});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, HasSubstr(message));
  }
  for (const char* name : {"a.bbs", "b.rbs", "c.qsf"}) EXPECT_EQ(drive.read(name), name);
}

std::string operands_for(const display::TokenEntry& token) {
  using enum display::Handler;
  switch (token.handler) {
    case kOn:
    case kFg:
    case kBg: return "blue";
    case kInclude:
    case kCopy: return "part.inc";
    case kLabel:
    case kGoto: return "somewhere";
    case kComparison: return "normal/a1 quit";
    case kIfTime: return "le 9:25";
    case kSetPriv:
    case kMsgAttr:
    case kAccess:
    case kAccessFile: return "private";
    case kMenuCmd: return "chg_alias";
    case kTextSize:
    case kLocate:
    case kRepeat: return "61 40";
    case kRepeatSeq: return "3 up 42 5";
    default: return "";
  }
}

std::string round_trip(const TempDrive& drive, std::string_view compiled) {
  const Translation again = compile(drive, decompile(drive, compiled));
  EXPECT_EQ(again.messages, "");
  return again.output;
}

TEST(RoundTrip, GivesTheSameBytesForEveryWord) {
  const TempDrive drive;
  drive.write("part.inc", "included");
  std::string source;
  for (const display::TokenEntry& token : display::kTokenTable) {
    if (&token == &display::kTokenTable.back() || token.name == "cr" || token.name == "lf") {
      continue;
    }
    source += format_text("[cyan][%s %s]text\n", token.name, operands_for(token));
  }
  const Translation first = compile(drive, source);
  ASSERT_EQ(first.messages, "");
  EXPECT_EQ(round_trip(drive, first.output), first.output);
}

TEST(RoundTrip, ChangesOnlyTheFormOfColoursAndRuns) {
  const TempDrive drive;
  const struct {
    const char* what;
    std::string source;
    std::string again;
  } cases[] = {
      {"runs are coded afresh", "[repeat 45 2]x--[]--", hex("'--x' 19 '-' 04")},
      {"a colour takes its usual form", "[bg red]", hex("16 01 47")},
      {"and so may be a byte shorter", "[cyan on red]", hex("16 01 43")},
      {"and a jump in a repeated sequence follows its target",
       "[22 1 16 65][repeatseq 7 goto here 2][/here]x",
       hex("16 01 41 16 19 07 0F 'V00014' 02 'x'")},
      {"and so are runs after an access text whose blank is its 119th byte",
       "[acs " + std::string(118, 'a') + "]b[repeat 90 90]ZZZZ",
       hex("10 'a'") + std::string(118, 'a') + hex("20 'b' 19 'Z' 5E")},
  };
  for (const auto& [what, source, again] : cases) {
    EXPECT_EQ(round_trip(drive, compile(drive, source).output), again) << what;
  }
}

/// Each of these is written in another way than the usual, which the compiler would read back as
/// other bytes: so every one of them comes back exactly.
TEST(RoundTrip, SpellsOutWhatTheUsualFormWouldChange) {
  const TempDrive drive;
  const struct {
    std::string compiled;
    std::string source;
  } cases[] = {
      // Line ends that are half a pair.
      {hex("'a' 0D 'b' 0A 0D 0D 0A"), "a[cr]b[lf][cr]\r\n"},
      {hex("0F 'V00009' 'a' 0D 0A"), "[goto L0]a[cr][/L0][lf]"},
      {hex("19 0D 05 19 0A 04 19 1A 09 19 07 0B"),
       "[repeat 13 5][repeat 10 4][repeat 26 9][repeat 7 11]"},
      // The byte at which the board stops reading, inside a code: a run of 26, and an attribute of
      // 26 in either form.
      {hex("19 'A' 1A 'x' 19 '[' 1A"), "[repeat 65 26]x[repeat 91 26]"},
      {hex("16 01 1A 'x' 16 01 10 1A"), "[22 1 26]x[22 1 16 26]"},
      // Levels that would read as another word, or as no level test.
      {hex("10 'F1' 10 'Q1' 10 'X8' 10 'F9'"), "[16 70 49][1equal][8xclude][9file]"},
      {hex("10 'Bq' 10 'L[' 10 'Q/' 10 'X;' 10 'F]' 10 'B ' 10 'L' 0D"),
       "[16 66 113][16 76 91][16 81 47][16 88 59][16 70 93][16 66 32][16 76 13]"},
      {hex("10 'B' E9 10 'L#'"),
       "[\xe9"
       "below][#line]"},
      // Operands in the wrong case, or that a word cannot hold.
      {hex("17 'sn' 17 0D 'Bp' 17 's;'"), "[23 115 110][23 13 66 112][23 115 59]"},
      {hex("10 'aX ' 10 'ax;y ' 10 'ax]y ' 10 'a ' 10 'fx' 00"),
       "[16 97 88 32][16 97 120 59 121 32][16 97 120 93 121 32][16 97 32][16 102 120 0]"},
      {hex("10 'a'") + std::string(120, 'x'), "[16 97" + repeated(" 120", 119) + "][120]"},
      {hex("17 't' 00 13 01 17 't' 07 01 3C"), "[23 116 0 19 1][23 116 7 1 60]"},
      // Keys, whose blank the compiler would run-code with those after it, and keys without a
      // blank, which it would run-code themselves or with a run after them.
      {hex("17 6B 49 'Z8 ' 20 20 20 17 6B 4E 20"), "[ifkey 90 56 32]   [ifnotkey 32]"},
      {hex("17 6B 49 'A' 19 'A' 05 17 6B 4E 'AAAAA'"),
       "[ifkey 65][repeat 65 5][ifnotkey 65 65 65 65 65]"},
      // Runs after keys that no blank ends, where the compiler would write the first byte of a key
      // or a blank as it is (as where the count would be 10, where runs add up, or after a run of
      // nothing), and so make one key more or end the keys.
      {hex("17 6B 49 19 'A' 0A 17 6B 4E 'Z' 19 '1' 05 19 '1' 05 17 6B 49 19 20 0A"),
       "[ifkey][repeat 65 10][ifnotkey 90][repeat 49 5]11111[ifkey][repeat 32 10]"},
      {hex("17 6B 49 19 '-' 00 19 'A' 05"), "[ifkey][repeat 45 0]AAAAA"},
      // Keys past the 127 that a word takes, which the board reads on up to the blank, or up to
      // the byte that is no key, and which the compiler would run-code as text.
      {hex("17 6B 49") + std::string(131, 'A') + hex("20 'x'"),
       "[ifkey" + repeated(" 65", 127) + "][65 65 65 65 32]x"},
      {hex("17 6B 4E") + std::string(130, '1') + hex("19 '1' 05"),
       "[ifnotkey" + repeated(" 49", 127) + "][49 49 49][repeat 49 5]"},
      // Access texts past the 119 bytes that a word takes, which the board reads on up to the
      // byte that ends them.
      {hex("10 'a'") + std::string(123, 'a') + hex("20 'x'"),
       "[16 97" + repeated(" 97", 119) + "][97 97 97 97 32]x"},
      {hex("10 'f'") + std::string(240, 'x') + hex("04"),
       "[16 102" + repeated(" 120", 119) + "][120" + repeated(" 120", 118) + "][120 120 4]"},
      // The bytes that the board takes with one that begins no code, which are read on their own:
      // the first two of a repeat, and a repeat's code that would swallow a jump's.
      {hex("10 19 '8' 04 10 19 'a' 00 'Q1'"), "[16][25]8[more][16][25]a[0]Q1"},
      {hex("10 19 01 0F 'V00010' 'x'"), "[16][25][enter][goto L0][/L0]x"},
      // Text there, whose first byte the compiler would make a run of with the rest, or with a run
      // after it; after 0x17 and a group of codes of three bytes, the second byte of text.
      {hex("06 'ZZZZx' 16 '[[[[' 06 'QQQQ'"), "[6][90]ZZZx[22][91][[[[[[[6][81]QQQ"},
      {hex("06 'A' 19 'A' 05 16 'A' 19 'A' 05"), "[6][65]AAAAA[22][65]AAAAA"},
      {hex("17 'HA' 19 'A' 05"), "[23]H[65]AAAAA"},
      // Jumps whose target is no number.
      {hex("0F 'V' 3F 3F 3F 3F 3F 0F 'V12x'"), "[15 86 63 63 63 63 63][15 86 49 50 120]"},
      // Labels inside codes, where a source can put them.
      {hex("16 08 05 0A 0F 'V00002'"), "[22 8 /L0 5 10][goto L0]"},
      {hex("16 01 10 8E 0F 'V00003' 0F 'V00001'"), "[22 /L1 1 16 /L0 142][goto L0][goto L1]"},
      {hex("0F 'V00002'"), "[goto /L0 L0]"},
      {hex("16 19 07 0F 'V00006' 02"), "[22 25 7 15 86 48 /L0 48 48 48 54 2]"},
  };
  for (const auto& [compiled, source] : cases) {
    const std::string written = decompile(drive, compiled);
    EXPECT_EQ(written, source);
    const Translation again = compile(drive, written);
    EXPECT_EQ(again.messages, "") << written;
    EXPECT_EQ(again.output, compiled) << written;
  }

  // The compiler takes 149 jumps to a label before its definition, so a place that more jump to
  // from before it gets a label more for each 149. Jumps after it need none.
  const std::string compiled = repeated("\x0fV01058", 149) + "\x0fV01057\x0fV01058uX\x0fV01058";
  const std::string written = decompile(drive, compiled);
  EXPECT_EQ(written, repeated("[goto L0]", 149) + "[goto L1][goto L2][/L1]u[/L0][/L2]X[goto L0]");
  const Translation again = compile(drive, written);
  EXPECT_EQ(again.messages, "");
  EXPECT_EQ(again.output, compiled);

  // No source puts a label among a jump's digits, so there it has no place.
  EXPECT_EQ(decompile(drive, hex("0F 'V00004'")), "[goto L0]");
}

/// The longest bracket of a source, without its `[` and `]`.
std::size_t longest_bracket(std::string_view source) {
  std::size_t longest = 0;
  for (std::size_t open = source.find('['); open != source.npos; open = source.find('[', open)) {
    const std::size_t close = source.find(']', open);
    longest = std::max(longest, close - open - 1);
    open = close;
  }
  return longest;
}

TEST(RoundTrip, SpellsACodeWithManyLabelsInBracketsThatTheCompilerHolds) {
  // A repeated sequence of 255 bytes, a jump among them, and a jump to each byte of the code that
  // a source can put a label before: each is a number and a label, too many for one bracket.
  const std::string jump = "\x0fV00000";
  const std::size_t jump_at = 100;
  std::string compiled = hex("16 19 FF") + std::string(255, 'A') + hex("02");
  compiled.replace(jump_at, jump.size(), jump);
  const std::size_t code_length = compiled.size();
  for (std::size_t target = 0; target < code_length; ++target) {
    if (target <= jump_at || target >= jump_at + jump.size()) {
      compiled += format_text("\x0fV%05u", target);
    }
  }
  const TempDrive drive;
  const std::string written = decompile(drive, compiled);
  EXPECT_THAT(written, HasSubstr(" goto L0 /L"));
  EXPECT_THAT(written, HasSubstr("][65 /L"));
  EXPECT_LE(longest_bracket(written), display::kLongestBracket);
  const Translation again = compile(drive, written);
  EXPECT_EQ(again.messages, "");
  EXPECT_EQ(again.output, compiled);
}

}  // namespace
}  // namespace velmora::test
