// The language of display source, through MORVEC.

#include <gmock/gmock.h>

#include "translate.h"

namespace velmora::test {
namespace {

// Fields left out of a case are empty strings, so a case without messages also asserts that the
// compiler prints none.
struct Case {
  std::string source;
  std::string bytes;
  std::string messages;
};

// One status holds for all cases of a call, which is why sources that end with status 1 sit in
// calls of their own. A case with messages under status 0 pins down a complaint that does not fail
// the compile.
void expect_compiled(std::initializer_list<Case> cases, int status = 0) {
  const TempDrive drive;
  for (const auto& [source, bytes, messages] : cases) {
    // Some sources run to about 100000 bytes, so the trace shows only their beginning.
    SCOPED_TRACE(source.substr(0, 80));
    const Translation result = compile(drive, source);
    EXPECT_EQ(result.output, bytes);
    EXPECT_EQ(result.messages, messages);
    EXPECT_EQ(result.status, status);
  }
}

std::string reserved(const std::string& word) {
  return "\a    Error!  Reserved word used as a token: `" + word + "'!\n";
}

// A lone CR vanishes, a line feed gains one, and byte 26 ends the source, so the cls after it
// leaves no byte. Ten brackets in a row give five, which are not packed into a repeat code.
TEST(DisplaySource, CopiesTextWithDosLineEnds) {
  expect_compiled({
      {"", ""},
      {"one\ntwo\r\n\n\n\n\nt\rhree\x1a[cls]", "one\r\ntwo\r\n\r\n\r\n\r\n\r\nthree"},
      {"[[x] [[[[[[[[[[", "[x] [[[[["},
      {"a[][ ,;\t]b[\r\n]c", "abc"},
  });
}

// A run is packed from four bytes on, as 19, the byte and the count. The counts 0A, 0D and 1A are
// avoided by writing one byte plain first: 10 dashes become one and a count of 9. 536 is 255 + 255
// + 26, and that 26 becomes 1 + 25. An empty bracket splits a run, so two dashes on each side of
// it stay plain.
TEST(DisplaySource, CodesRunsWithCountsThatTheBoardCanRead) {
  const auto dashes = [](std::size_t count) { return std::string(count, '-'); };
  expect_compiled({
      {"aaabbbbcccccd", hex("'aaa' 19 'b' 04 19 'c' 05 'd'")},
      {"--[]--\n--", "----\r\n--"},
      {dashes(10), hex("'-' 19 '-' 09")},
      {dashes(13), hex("'-' 19 '-' 0C")},
      {dashes(26), hex("'-' 19 '-' 19")},
      {dashes(255), hex("19 '-' FF")},
      {dashes(258), hex("19 '-' FF '---'")},
      {dashes(536), hex("19 '-' FF 19 '-' FF '-' 19 '-' 19")},
  });
}

// A number keeps its low byte: 256 gives 00, and 321 - 256 = 65 gives 'A'. The length 2 of
// repeatseq counts the two bytes 16 03 that `up` compiles to.
TEST(DisplaySource, CompilesWordsNumbersAndSuffixes) {
  expect_compiled({
      {"[CLS,bell;user\nmsg_conf addr]", hex("0C 07 06 02 17 0D 61 43")},
      {"[65 256 321 /]", hex("'A' 00 'A' 00")},
      {"[abelow sequal 9file nline txclude 1file]",
       hex("10 'BA' 10 'QS' 10 'F9' 10 'LN' 10 'XT' 10 '1'")},
      {"[cls comment cls nonsense]x", hex("0C 'x'")},
      {"[locate 10 20 repeat 196 40 repeatseq 2 up 5]",
       hex("16 08 0A 14 19 C4 28 16 19 02 16 03 05")},
  });
}

TEST(DisplaySource, CutsABracketThatIsTooLongOrNeverClosed) {
  // 3 + 1995 = 1998 characters still fit. With a blank more the bracket is cut, and the character
  // after the cut is lost: of ` abc]` only `bc]` comes out, as text. The words before the cut are
  // still compiled.
  const std::string longest = "cls" + std::string(1995, '\n');
  const auto too_long = [](const std::string& text) {
    return "    Token too long: `" + text + "'\n";
  };
  expect_compiled({{"[" + longest + "]x", hex("0C 'x'")}});
  expect_compiled({{"[" + longest + " ]x", hex("0C 'x'"), too_long(longest + " ")},
                   {"[" + longest + " abc]", hex("0C 'bc]'"), too_long(longest + " ")},
                   {"x[BELL", hex("'x' 07"), too_long("BELL")}},
                  1);
}

// Yellow on blue, 1E, leaves as 10 9E with bit 80 added, but yellow on red as plain 4E. A load
// before any save gives colour 0. A restore writes nothing and only changes the current colour, so
// the `bright` after it turns the saved 04 into 0C.
TEST(DisplaySource, WorksOnTheCurrentColour) {
  expect_compiled({
      {"[yellow on blue]", hex("16 01 10 9E")},
      {"[yellow][on red][steady]", hex("16 01 4E 16 01 4E")},
      {"[magenta on cyan]", hex("16 01 10 35")},
      {"[bright on green]", hex("16 01 2F")},
      {"[white on yellow]", hex("16 01 6F"), "    Invalid background colour: yellow\n"},
      {"[on blue]", hex("16 01 10 81")},
      {"[white bg yellow fg red]", hex("16 01 10 8F 16 01 6F 16 01 64")},
      {"[bg red bright dim]", hex("16 01 10 C7 16 01 10 CF 16 01 10 C7")},
      {"[white on red bg white]", hex("16 01 4F 16 01 FF")},
      {"[load red save cyan restore bright load]",
       hex("16 01 10 80 16 01 10 84 16 01 10 83 16 01 10 8C 16 01 10 84")},
      {"x[fg][bg][on]", "x"},
  });
  // The word after fg is taken as its operand even if it is a word of the language: no 0C is
  // written, and the colour stays 07.
  expect_compiled({{"[fg cls]", hex("16 01 10 87"), "    Invalid colour: `cls'\n"}}, 1);
}

// `on` rewrites the colour just before it only if that has the 10 escape; otherwise a second
// colour follows. The operands 22 and 1 with the code of 1file spell 16 01 10 '1', which looks
// like such a colour but must stay. Rewriting 16 01 10 8E as 16 01 4E drops a byte, so the label
// `here` has to move from 4 to 3.
TEST(DisplaySource, OnLeavesAloneWhatIsNoEscapedColour) {
  expect_compiled({
      {"Hi[on blue]", hex("'Hi' 16 01 10 97")},
      {"[yellow on red on blue]", hex("16 01 4E 16 01 10 9E")},
      {"[yellow on red]x[on blue]", hex("16 01 4E 'x' 16 01 10 9E")},
      {"[locate 22 1 1file on blue]", hex("16 08 16 01 10 '1' 16 01 10 97")},
      {"[yellow /here on red]x[goto here]", hex("16 01 4E 'x' 0F 'V00003'")},
  });
}

// A comparison gives the same codes as its opposite with skip: `gt n` and `le n skip` are both LN
// XN. Keys are put in upper case, and of a-9b8 only A, B and 8 remain. `gt sysop exit` is spelled
// out as two tests, 0F 'Q' and a line end.
TEST(DisplaySource, BuildsLevelAndKeyTests) {
  expect_compiled({
      {"[gt n][above n]", repeated(hex("10 'LN' 10 'XN'"), 2)},
      {"[lt n see][below n line][ge n skip][ae n noshow]", repeated(hex("10 'BN' 10 'XN'"), 4)},
      {"[eq n][equal n][ne n skip][unequal n skip][notequal n skip]", repeated(hex("10 'QN'"), 5)},
      {"[le n][be n][gt n skip]", repeated(hex("10 'BN'"), 3)},
      {"[lt n skip][le n skip][eq n skip]", hex("10 'LN' 10 'LN' 10 'XN' 10 'XN'")},
      {"[ge normal/a-9b8 show cls]", hex("10 'LN' 17 'kIAB8 ' 0C")},
      {"[eq /a][gt /b][lt /c][ne /d][le /e]",
       hex("17 'kIA ' 17 'kIB ' 17 'kNC ' 17 'kND ' 17 'kNE '")},
      {"[lt sysop quit]", hex("10 'FS'")},
      {"[gt sysop exit]", hex("10 'LS' 10 'XS' 0F 'Q' 0D 0A")},
      {"[eq s cls][eq]", hex("10 'QS'"), "\a    Invalid action: `cls'\n"},
  });
}

// Menu numbers go high byte first: 300 is 01 2C. Hours and minutes are stored plus one, so 18:00
// is 13 01 and 0:59 is 01 3C. A comma belongs to an access text, but a semicolon ends it.
TEST(DisplaySource, TakesOperandsFromTheBracket) {
  expect_compiled({
      {"[setpriv sysop msg_attr private]", hex("17 'sS' 17 0D 'BP'")},
      {"[menu_cmd Msg_Reply menu_cmd 300]", hex("17 'r' 01 95 17 'r' 01 2C")},
      {"[menu_cmd dance]", hex("17 'r' 00 00"), "\a    Invalid menu command: `dance'!\n"},
      {"[acs X,y;accessfile,z]", hex("10 'ax,y ' 10 'fz '")},
      {"[iftime ge 18:00 iftime notequal 0:59]", hex("17 't' 05 13 01 17 't' 04 01 3C")},
      {"[textsize 80 25][textsize 80]", hex("17 'g' 50 19 17 'g' 50 FF")},
      {"[setpriv][msg_attr][menu_cmd][acs][label][include]", ""},
  });
  expect_compiled({{"[iftime cls]", "", "\a    Invalid time token: `cls'!\n"},
                   {"[iftime xx 18:00]", "", "\a    Invalid time token: `xx'!\n"},
                   {"[iftime ge 1800]", "", "\a    Invalid time format: `1800'!\n"},
                   {"[iftime ge 18:]", "", "\a    Invalid time format: `18:'!\n"},
                   {"[copy]", "", "    Error opening `'!\n"}},
                  1);
}

// A jump takes seven bytes, so `end` lies at 7 + 2 = 9. When a label is defined twice, the jump
// before both gets the last place, 16, and the one between them gets the first, 7. Names are
// compared without case and by their first 63 characters.
TEST(DisplaySource, JumpsBackAndForward) {
  const std::string stem(63, 'n');
  expect_compiled({
      {"[/start]Hello[goto Start]", hex("'Hello' 0F 'V00000'")},
      {"[jump end]Hi[label end]", hex("0F 'V00009' 'Hi'")},
      {"[goto x][/x]a[goto x]b[/x]", hex("0F 'V00016' 'a' 0F 'V00007' 'b'")},
      {"[goto " + stem + "a][/" + stem + "b]", hex("0F 'V00007'")},
      {"[goto cls end][/end]", hex("0F 'V' 0C '00008'"),
       "    Warning: Label reference `end' is not preceded by a `goto'.\n"},
  });
}

// An undefined label leaves its question marks in the output. Of 150 jumps ahead to one label the
// last is refused and gets no digits, which puts the label at 149 * 7 + 2 = 1045.
TEST(DisplaySource, CountsWhatIsWrongWithALabel) {
  std::string labels;
  for (int i = 0; i <= 1000; ++i) labels += "[/l" + std::to_string(i) + "]";
  expect_compiled(
      {
          {"[goto nowhere]", hex("0F 'V'") + "?????", "    Undefined symbol: `nowhere'\n"},
          {"[/cls /afile label bell]", hex("0C 10 'FA'"),
           reserved("cls") + reserved("afile") + reserved("bell")},
          {labels, "", "\a    Error!  Too many symbols defined!\n"},
          {repeated("[goto x]", 150) + "[/x]", repeated(hex("0F 'V01045'"), 149) + hex("0F 'V'"),
           "\a    Too many references, label `x'\n"},
      },
      1);
}

TEST(DisplaySource, RefusesAJumpBeyondFiveDigits) {
  // Two alternating letters keep the text free of runs, which would be packed and shift the
  // offsets.
  const std::string text = repeated("ab", 49996);  // with a jump before it, 99999 bytes
  const std::string unknown = hex("0F 'V'") + "?????";
  const std::string message =
      "\a    Error!  Label `x' is at offset 100000; a jump reaches only 99999!\n";
  // Offset 100000 is an error only for a label that a jump uses; `unused` lies there without a
  // message.
  expect_compiled({{"[goto x]" + text + "[/x]y[/unused]", hex("0F 'V99999'") + text + "y"}});
  expect_compiled({{"[goto x]" + text + "y[/x]", unknown + text + "y", message},
                   {text + "12345678[/x][goto x]", text + "12345678" + unknown, message}},
                  1);
}

// inner.inc is looked up beside the file that includes it. The colour set in Head.inc is still
// current after it, so `bright` makes 0C of 04.
TEST(DisplaySource, IncludesShareLabelsAndColoursAndCopiesAreExact) {
  const TempDrive drive;
  drive.write("parts/Head.inc", "[red]--[include inner.inc][goto out]");
  drive.write("parts/inner.inc", "--[/in]");
  drive.write("raw.bin", "[x]\r\x1a-----");

  const Translation result =
      compile(drive, "[include PARTS\\head.inc bright][/out][goto in][copy raw.bin]");

  EXPECT_EQ(result.messages, "");
  EXPECT_EQ(result.output,
            hex("16 01 10 84 '----' 0F 'V00019' 16 01 10 8C 0F 'V00008' '[x]' 0D 1A '-----'"));
}

TEST(DisplaySource, GoesOnPastAMissingOrCircularInclude) {
  const TempDrive drive;
  // The source given to compile() counts as screen.qsf, so this path leads back to it from parts.
  drive.write("parts/a.inc", "a[include ../screen.qsf][include gone.inc]");

  const Translation result = compile(drive, "1[include parts/a.inc]2[copy gone.bin]3");

  EXPECT_EQ(result.status, 1);
  // Each failed include or copy adds nothing, and the text around it is still compiled.
  EXPECT_EQ(result.output, "1a23");
  EXPECT_EQ(result.messages,
            "\a    Error!  `parts/../screen.qsf' includes itself!\n"
            "    Error opening `parts/gone.inc' for input!\n"
            "    Error opening `gone.bin'!\n");
}

}  // namespace
}  // namespace velmora::test
