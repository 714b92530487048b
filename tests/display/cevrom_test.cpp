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
      {hex("10 'ax,y z' 10 'fn' 80 'z'"), "[acs x,y]z[acsfile n]z"},
      {hex("10 'a'") + std::string(120, 'x'), "[acs " + std::string(119, 'x') + "]x"},
      {hex("17 'sn' 17 0D 'Bp'"), "[setpriv N][msg_attr p]"},
      {hex("17 't' 05 13 01 17 't' 07 01 3C"), "[iftime GE 18:00][iftime GT 00:59]"},
      {hex("19 '-' 05 19 '[' 02 19 'x' 00"), "-----[[[["},
      {hex("16 19 02 16 03 C8"), "[repeatseq 2 22 3 200]"},
      {hex("10 'BN' 10 'QN' 10 'FN' 10 'LN' 10 'X9'"), "[nbelow][nequal][nfile][nline][9xclude]"},
      {hex("10 '9' 12 1A 00 17 0D '?' 16 0C"), "[16]9[18][26][0][23]\r?[22][cls]"},
  });
}

TEST(Cevrom, LabelsEveryTargetInTheOrderOfTheJumps) {
  expect_sources({
      {hex("0F 'V00016' 0F 'V00015' 'ab'"), "[goto L0][goto L1]a[/L1]b[/L0]"},
      {hex("16 0F 0F 'V00009' 06 0F 0F 'V00009'"), "[cleos][goto L0][/L0][remain][goto L0]"},
      {hex("16 0F 'Very'"), "[cleos]Very"},
      {hex("0F 'V00003' 0F 'V000147'"), "[goto L0][goto L1][/L1]7"},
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
      {hex("10 'axy'"), "[acs xy]"},
      {hex("0F 'V00'"), "[/L0][goto L0]"},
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

TEST(RoundTrip, ChangesOnlyWhatSourceCannotSpell) {
  const TempDrive drive;
  const struct {
    const char* what;
    const char* source;
    std::string again;
  } cases[] = {
      {"a CR alone is dropped", "a[cr]b", "ab"},
      {"an LF alone becomes a line end", "[lf]", "\r\n"},
      {"runs are coded afresh", "[repeat 45 2]x--[]--", hex("'--x' 19 '-' 04")},
      {"a colour takes its usual form", "[bg red]", hex("16 01 47")},
      {"a digit level before `file' reads as the table's word", "[lt 1 quit]", hex("10 '1'")},
  };
  for (const auto& [what, source, again] : cases) {
    EXPECT_EQ(round_trip(drive, compile(drive, source).output), again) << what;
  }
}

}  // namespace
}  // namespace velmora::test
