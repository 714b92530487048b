/*
 * Runs the art converters `pixtran` and `pixblit` as whole programs on small files in a temporary
 * drive, and compares the bytes, messages and exit status that come back. The table tests share
 * one path: `expect_conversions` hands each case to `convert`, which writes the art, runs the
 * program and reads its output. The last tests make long pseudo-random art and send it down two
 * roads, PIXBLIT alone or PIXTRAN followed by MORVEC, then compare the marks that `Screen` finds
 * in each result. There the order matters, as each program reads the file that the step before it
 * left.
 */
#include <gmock/gmock.h>

#include <random>

#include "harness/bytes.h"
#include "harness/process.h"
#include "harness/temp_drive.h"
#include "screen.h"
#include "translate.h"

namespace velmora::test {
namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;
using ::testing::EndsWith;

/// An escape sequence.
std::string esc(const std::string& text) { return "\x1b[" + text; }

/// Text in which no two neighbours are alike.
std::string varied(std::size_t length) {
  // The letters go round the alphabet, so `z` is followed by `a` and no run arises even past 26
  // bytes. Tests use this where a coded run would upset the expected text.
  std::string text;
  while (text.size() < length) text += static_cast<char>('a' + text.size() % 26);
  return text;
}

// The name `art` leaves the program to add `.ans`, while `art.out` is given in full, so one helper
// serves both programs and leaves the names `art.qsf` and `art.bbs` free. A wrong status is
// recorded without stopping, and the output is still read and compared.
std::string convert(const TempDrive& drive, const std::string& program, const std::string& art) {
  drive.write("art.ans", art);
  EXPECT_EQ(run(program, {"art", "art.out"}).status, 0);
  return drive.read("art.out");
}

// Both members hold raw bytes, NULs included, so a literal with `\0` in it needs the `s` suffix or
// it would end at the first one.
struct Case {
  std::string art;
  std::string expected;
};

// All cases share one drive, and each overwrites the `art.ans` of the case before. A failure
// prints the art with its control bytes escaped, which tells the cases apart.
void expect_conversions(const std::string& program, const std::vector<Case>& cases) {
  const TempDrive drive;
  for (const auto& [art, expected] : cases) {
    EXPECT_EQ(convert(drive, program, art), expected) << ::testing::PrintToString(art);
  }
}

TEST(AnsiReader, DropsOnlyTheCarriageReturnOfALineEnd) {
  // Each line feed comes out with one return before it, whether it had none, one or two in the
  // art.
  expect_conversions("pixtran", {
                                    {"", ""},
                                    {"Hi\r\n", "Hi\r\n"},
                                    {"Hill\n\nx\r\r\n", "Hill\r\n\r\nx\r\n"},
                                    // The compiler would drop a return that ends no line.
                                    {"a\rb\0\0\x06\x1a\xff"s, "a[cr]b\0\0\x06\x1a\xff"s},
                                });
}

TEST(AnsiReader, CarriesTheColourFromSequenceToSequence) {
  // An empty `m` changes nothing, where `0m` goes back to gray. Likewise the empty numbers of
  // `;;30;m` keep the brightness and the blue background set before, so black comes out as
  // darkgray on blue. Blink is written again after a new colour, as `44m` shows.
  expect_conversions(
      "pixtran",
      {
          {esc("1;33m") + esc("m") + esc("1m") + esc("0m"), "[yellow][yellow][yellow][gray]"},
          {esc("0;1;44;37m") + esc(";;30;m"), "[white on blue][darkgray on blue]"},
          {esc("31;42m") + esc("34;43m") + esc("35;46m") + esc("39;49m"),
           "[red on green][blue on brown][magenta on cyan][black]"},
          {esc("1;5;7m") + esc("32m"), "[black on gray][green on gray]"},
          {esc("5;31m") + esc("44m") + esc("0m"), "[red][blink][red on blue][blink][gray]"},
          {esc("4;8m") + esc("4m"), "[gray on blue][gray]"},
      });
}

TEST(AnsiReader, MovesAndLocates) {
  // Three moves are spelled out word by word, and four take the `repeatseq` form. A count of zero
  // or below leaves an empty bracket. A zero in a position counts as 1, but an empty row depends
  // on the sequence before: after row 3, the two `;9H` give row 2 and then row 1.
  expect_conversions(
      "pixtran",
      {
          {esc("2A") + esc("C") + esc("3D"), "[up up][right][left left left]"},
          {esc("0A") + esc("-2B") + esc("4B"), "[][][repeatseq 2 down 4]"},
          {esc("10;20H") + esc("H") + esc("7f"), "[locate 10 20][locate 1 1][locate 7 1]"},
          {esc("3;0H") + esc(";9H") + esc(";9H") + esc(";H") + esc(";H"),
           "[locate 3 1][locate 2 9][locate 1 9][locate 1 1][locate 1 1]"},
          {esc("2J") + esc("K"), "[cls][cleol]"},
      });
}

TEST(AnsiReader, SkipsFromASaveOnlyToARestoreThatComesNext) {
  // Any other sequence after the save, even a second save, brings the text back. In the last case
  // `a` stays because a save follows it, `b` goes because a restore does, and `c` stays because
  // nothing follows.
  expect_conversions("pixtran",
                     {
                         {esc("s") + "a\x1b!\r\n" + esc("u") + "b" + esc("s") + esc("u"), "b"},
                         {esc("s") + "a" + esc("K") + "b" + esc("u") + "c", "a[cleol]bc"},
                         {esc("s") + "a" + esc("s") + "b" + esc("u") + esc("s") + "c", "ac"},
                     });
}

TEST(AnsiReader, WarnsOfUnknownOverlongAndUnfinishedSequences) {
  const TempDrive drive;
  // Of the 80 digits, 78 go into the warning and the other two become text, hence the `11` in the
  // output. The last sequence is cut off by the end of the file.
  drive.write("art.ans", "a" + esc("6n") + "b" + esc(std::string(80, '1')) + esc("3;"));

  const RunResult result = run("pixblit", {"art"});

  const auto warning = [](const std::string& text) {
    return "\aWarning!  Unknown ANSI command: `[" + text + "'\n";
  };
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out,
              EndsWith(warning("6n") + warning(std::string(78, '1')) + warning("3;") + "Done!\n"));
  EXPECT_EQ(drive.read("art.bbs"), "ab11");
}

TEST(Pixtran, DoublesBracketsAndBreaksLongLines) {
  const std::string line = varied(150);
  // The counts run a little ahead of the text, since the three brackets are 10, 21 and 12
  // characters long. With 53 letters the count is 53 + 47 = 100 and the line holds; with 54 it is
  // 101 and the line breaks before `x`.
  const std::string moves = esc("3A") + esc("9C") + esc("1;1H");  // count for 11 + 22 + 14
  const std::string brackets = "[up up up][repeatseq 2 right 9][locate 1 1]";
  expect_conversions(
      "pixtran",
      {
          {"a[b[[]", "a[[b[[[[]"},
          {line, line.substr(0, 101) + "[\r\n]" + line.substr(101)},
          {varied(100) + "\r\n" + varied(100) + "\r\n",
           crlf(varied(100) + "\n" + varied(100) + "\n")},
          {std::string(51, '[') + "ab", std::string(102, '[') + "[\r\n]ab"},
          {varied(53) + moves + "x", varied(53) + brackets + "x"},
          {varied(54) + moves + "x", varied(54) + brackets + "[\r\n]x"},
          {esc("26;26H") + esc("2;26H"), "[locate 25 25][down][right][locate 2 25][right]"},
          // A line is checked before each byte is read, so none is broken after the last.
          {repeated("ab", 48) + esc("0m"), repeated("ab", 48) + "[gray]"},
          {varied(102), varied(102)},
          {varied(101) + "\r", varied(101) + "[cr]"},
          {varied(97) + "\r\rxy", varied(97) + "[cr][cr][\r\n]xy"},
          {esc("26D") + esc("300B"),
           "[repeatseq 2 left 25][left][repeatseq 2 down 255][repeatseq 2 down 45]"},
      });
}

TEST(Pixblit, WritesEachCode) {
  // Long counts are split so that no part is above 255 or equal to 26: 281 moves up become 255, 25
  // and a single one. A run of ten dashes likewise becomes one plain dash and a run of nine.
  expect_conversions(
      "pixblit",
      {
          {"Hi [---\r\n", "Hi [---\r\n"},
          // MORVEC makes no run of a `[`, of a CR that ends no line, or of 0x1A: nor does PIXBLIT,
          // or the board would take a repeat code with a control byte before it.
          {"\x10[[[[\x16\r\r\r\r--\x1a\x1a\x1a\x1a"s, "\x10[[[[\x16\r\r\r\r--\x1a\x1a\x1a\x1a"s},
          {"[[[[[-----", "[[[[[\x19-\x05"},
          {std::string(80, '-'), "\x19-\x50"},
          {std::string(10, '-'), "-\x19-\x09"},
          {std::string(255 + 26, '-'), "\x19-\xff-\x19-\x19"},
          {esc("1;33m") + esc("0;37;44m"), "\x16\x01\x10\x8e\x16\x01\x10\x97"},
          {esc("5;31m"), "\x16\x01\x10\x84\x16\x02"},
          // The plain form needs the blink bit, and a new background clears that for good.
          {esc("41;5m") + esc("42;5m"), "\x16\x01\x47\x16\x02\x16\x01\x10\xa7\x16\x02"},
          {esc("2A") + esc("B") + esc("D") + esc("0C"), "\x16\x03\x16\x03\x16\x04\x16\x05"},
          {esc("5C"), "\x16\x19\x02\x16\x06\x05"},
          // A count is one byte, and 26 would end the file for the board.
          {esc("26D"), "\x16\x19\x02\x16\x05\x19\x16\x05"},
          {esc("300B"), "\x16\x19\x02\x16\x04\xff\x16\x19\x02\x16\x04\x2d"},
          {esc("281A"), "\x16\x19\x02\x16\x03\xff\x16\x19\x02\x16\x03\x19\x16\x03"},
          {esc("256C"), "\x16\x19\x02\x16\x06\xff\x16\x06"},
          {esc("26;26H"), "\x16\x08\x19\x19\x16\x04\x16\x06"},
          {esc("2;26H"), "\x16\x08\x02\x19\x16\x06"},
          {esc("2J") + esc("K"), "\x0c\x16\x07"},
      });
}

TEST(ArtConverters, MakeDefaultNamesFromTheLastComponent) {
  const TempDrive drive;
  drive.write("art.d/Logo.ans", "Hi");
  drive.make_directory("work");
  // Working one level down puts dots in the directory parts, `..` and `art.d`, which must not pass
  // for the file's extension.
  drive.enter("work");

  EXPECT_EQ(run("pixtran", {"../art.d/logo"}).out,
            "\nPIXTRAN  An ANSI to .QSF file conversion program, Version 3.01.\n\n"
            "Compiling ../ART.D/LOGO.ANS to ../ART.D/LOGO.QSF...\nDone!\n");
  EXPECT_EQ(run("pixblit", {"C:\\Art.D\\logo.ans", "./welcome"}).out,
            "\nPIXBLIT  An ANSI to .BBS file conversion program, Version 3.01.\n\n"
            "Compiling C:\\ART.D\\LOGO.ANS to ./WELCOME.BBS...\nDone!\n");
  // PIXTRAN's default output lies beside its input, not in the working directory, and has a
  // lower-case name though the messages show capitals.
  EXPECT_THAT(drive.list("art.d"), ElementsAre("Logo.ans", "logo.qsf"));
  EXPECT_EQ(drive.read("work/welcome.bbs"), "Hi");
}

TEST(ArtConverters, FailWithStatus1AndLeaveTheirInputsAlone) {
  const TempDrive drive;
  const std::vector<std::string> inputs = {"a.ans", "a.bbs", "a.qsf", "b.ans"};
  // Each file holds its own name, so the check at the end notices if any was overwritten, by its
  // own converter or for another.
  for (const std::string& name : inputs) drive.write(name, name);
  const struct {
    const char* program;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"pixtran", {}, "but with\nan extension of .QSF.\n"},
      {"pixblit", {"none", "a"}, "Error opening `NONE.ANS' for read!\n"},
      {"pixblit", {"a", "none/a"}, "Error opening `NONE/A.BBS' for write!\n"},
      {"pixblit", {"a.bbs"}, "`A.BBS': it is the input file.\n"},
      {"pixtran", {"./a.qsf", "C:\\a"}, "`C:\\A.QSF': it is the input file.\n"},
      {"pixtran", {"a.ans", "b.ans"}, "`B.ANS': it looks like another input file.\n"},
      {"pixtran", {"b"}, "Error writing `B.QSF'!\n"},
      {"pixblit", {"b"}, "Error writing `B.BBS'!\n"},
  };
  for (const auto& [program, args, message] : cases) {
    // The limit of two bytes is there for the cases with `b`, whose five bytes of text cannot be
    // written. The other cases end before any output is written, so it does not affect them.
    const RunResult result = run(program, args, {.file_size_limit = 2});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith(message));
  }
  for (const std::string& name : inputs) EXPECT_EQ(drive.read(name), name);
}

std::string random_art() {
  // The fixed seed gives the same art on each run, so a failure can be repeated.
  std::mt19937 random(1);
  const auto below = [&](std::size_t limit) { return random() % limit; };
  const auto number = [&](std::size_t limit) { return std::to_string(below(limit)); };
  const auto one_of = [&](std::string_view choices) { return choices[below(choices.size())]; };
  std::string art = esc("2J");
  for (int piece = 0; piece < 2000; ++piece) {
    art += esc(one_of("0157") + ";3"s + number(8) + (below(2) ? ";4" + number(8) : "") + "m");
    // One piece in twenty has a run of 250 to 289 bytes, to cross the limit of 255 for one count;
    // the others have 0 to 29.
    art.append(below(20) ? below(30) : 250 + below(40), one_of("[] \xb0\xdb"));
    art += varied(below(8));
    // Counts up to 4 lie around the change from single moves to a repeated sequence, and those up
    // to 39 take in 26.
    art += esc(number(below(2) ? 5 : 40) + one_of("ABCDK"));
    if (below(4) == 0) art += esc(number(28) + ";" + number(28) + "H");
    if (below(8) == 0) art += below(2) ? "\r\n" : "z\n";
    if (below(8) == 0) art += std::string(1 + below(5), '\r') + varied(below(3));
  }
  return art;
}

/// Compares what the board reads from PIXBLIT's file and from MORVEC's of PIXTRAN's source.
void expect_one_screen_by_both_roads(const std::string& art, std::size_t least_marks) {
  const TempDrive drive;
  // This call also writes the `art.ans` that PIXTRAN reads below, so it has to come first.
  const Screen direct(convert(drive, "pixblit", art));

  // PIXTRAN leaves `art.qsf` for MORVEC, which compiles it to `art.bbs`. A failure of either ends
  // this helper, as there would be no proper file to compare.
  ASSERT_EQ(run("pixtran", {"art"}).status, 0);
  ASSERT_EQ(run("morvec", {"art"}).status, 0);

  // Two empty lists of marks would be equal too, so a least number is asked for before the
  // comparison.
  EXPECT_GT(direct.marks().size(), least_marks);
  EXPECT_EQ(Screen(drive.read("art.bbs")).marks(), direct.marks());
}

TEST(ArtConverters, DescribeTheSameScreenByBothRoads) {
  expect_one_screen_by_both_roads(random_art(), 30000);
}

/// Art in which control bytes come just before runs: of brackets, returns and other text. The board
/// takes the bytes after a control byte with it, so it must find the same bytes there by both
/// roads. (Colours are left out: their codes may take another form by each road, which the board
/// would read otherwise among such bytes.)
std::string art_with_control_bytes() {
  std::mt19937 random(2);
  const auto below = [&](std::size_t limit) { return random() % limit; };
  const auto one_of = [&](std::string_view choices) { return choices[below(choices.size())]; };
  std::string art;
  for (int piece = 0; piece < 3000; ++piece) {
    // The board reads a fourth byte after these, and a third after 23 and H.
    if (below(3) == 0) art += "\x17"s + (below(2) ? "\x0d"s + one_of("ain") : "H");
    art.append(1 + below(5), one_of("\x01\x04\x06\x0f\x10\x12\x16\x17\x19"));
    // One to eight equal bytes fall on both sides of the length at which a run is coded, straight
    // after the control bytes.
    art.append(1 + below(8), one_of("[\rA "));
    art += varied(below(3));
    if (below(4) == 0) art += esc(std::to_string(below(9)) + one_of("ABCDK"));
    if (below(4) == 0) art += "\r\n";
  }
  return art;
}

TEST(ArtConverters, DescribeTheSameScreenByBothRoadsAfterControlBytes) {
  expect_one_screen_by_both_roads(art_with_control_bytes(), 10000);
}

}  // namespace
}  // namespace velmora::test
