// The source language: what a statement gives, and what is an error.

#include "fixture.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// A packed run is three bytes: a marker, the character and a count. The count is a single byte, so
// one run covers at most 255 characters.
std::string run_of(char c, std::size_t count) { return "\x19" + std::string(1, c) + byte(count); }

// Without an argument, a NUL byte is printed where the colon would stand, and the quotes are
// empty. The NUL is why the texts are joined as std::string.
std::string error_at(const std::string& place, const std::string& message,
                     const std::string& argument = "") {
  return "\rError " + place + ": ********* " + message + (argument.empty() ? zeros(1) : ":") +
         " '" + argument + "'\n";
}

std::string numbered_defines(int count) {
  std::string lines;
  for (int i = 1; i <= count; ++i) {
    lines += "#define D" + std::to_string(i) + " " + std::to_string(i) + "\n";
  }
  return lines;
}

// The run cases show the threshold of four: three hyphens stay as they are, four are packed, and
// 258 stars become a run of 255 and three plain stars. The last mark of a name decides, so b$#
// keeps its text plain while c#$ has it packed. Alternates fill a second table up to the last one
// given, with primaries in the gaps: an alternate for the third of four strings gives 1, 2, R
// after the primaries.
TEST(Source, StatementsGiveTheirTexts) {
  // 400 characters. The two defines made from it differ in their last character alone, so a name
  // cut short anywhere would confuse them.
  const std::string long_name = repeated("name", 100);
  const std::string long_text = repeated("ab", 3000);
  const struct {
    std::string source;
    Texts texts;
  } cases[] = {
      // Values.
      {R"(a == "a" + "b", "c\"d" ; "never";)", {"abc\"d"}},
      {"a = \"x\" \x80 \"y\"; \nswallowed = \"z\";", {"x"}},
      {"a = \"one\n  two\"\n\n\"three\";", {"one   twothree"}},
      {"a = \"open;", {"open;"}},
      {"a = ;", {""}},
      // Escapes.
      {R"(a = "\x41\X4g\xzz\x414\r\n\a\t\\";)",
       {"A\x04"
        "A4\r\n\at\\"}},
      {"#define A x\\\n#define B x\\x\n#define C x\\x4\na=A;\nb=B;\nc=C;", {"x", "x", "x\x04"}},
      // Runs.
      {"a = \"---x----\t\t\t\t\t\";", {"---x" + run_of('-', 4) + "\t\t\t\t\t"}},
      {"a# = \"-----\";\nb$# = \"-----\";\nc#$ = \"-----\";", {"-----", "-----", run_of('-', 5)}},
      {"a = \"" + std::string(258, '*') + "\";", {run_of('*', 255) + "***"}},
      {"a = \"" + std::string(514, '*') + "\";", {repeated(run_of('*', 255), 2) + run_of('*', 4)}},
      // Defines.
      {"#define A 1\n# DEFINE a 2\n#define E\n#define q-' \"A\" #1 \ns = a E Q-';", {"1\"A\" #1 "}},
      {numbered_defines(300) + "a = D1 D257 D300;", {"1257300"}},
      // Lines that are passed over.
      {"@nt a=\"1\";\n@NTX b=\"2\";\n@os2 c=\"3\"\n@xyz d=\"4\";\n \t; e=\"5\"\n7 f=\"6\";", {"4"}},
      // Alternates.
      {"a=\"1\";\nb=\"2\";\nc=\"3\";\n@rip @zul c=\"R\";\nd=\"4\";",
       {"1", "2", "3", "4", "1", "2", "R"}},
      {"a=\"1\";\n@ALT a=\"R\";\n@RIP@ZUL=\"S\";\nb=\"2\";", {"1", "2", "R", "S"}},
      {"a=\"1\";\n@RIP\na=\"R\";", {"1", "R"}},
      // No name, line or value is too long.
      {"#define " + long_name + "1 x\n#define " + long_name + "2 y\n" + long_name + " = " +
           long_name + "2\n\"" + long_text + "\";",
       {"y" + long_text}},
  };
  const TempDrive drive;
  for (const auto& [source, texts] : cases) {
    SCOPED_TRACE(source.substr(0, 80));
    // The added first line opens the heap that the statements need.
    ASSERT_EQ(compile(drive, ":h\n" + source).status, 0);
    EXPECT_EQ(first_heap(drive.read("x.ltf")), texts);
  }
}

TEST(Source, ErrorsAreAllReportedAndCostOnlyTheLanguageFile) {
  const TempDrive drive;
  // A language file from an earlier run must not outlive a failed one. It is missing from the list
  // of files below.
  drive.write("x.ltf", "from the last run");
  drive.write("bad.zi", "\n#undef A\n");

  const RunResult result = compile(drive,
                                   "early = EARLY;\n=h\n#include bad\n#include <bad\n"
                                   "#include <bad>\nname$ \"x\";\nok = \"a\"\n LATE\n \"b\";\n");

  EXPECT_EQ(result.status, 255);
  EXPECT_THAT(result.out, HasSubstr(error_at("x.zdo 1", "Undefined variable", "EARLY")));
  EXPECT_THAT(result.out, EndsWith(error_at("x.zdo 3", "Invalid #include filename", "bad") +
                                   error_at("x.zdo 4", "Invalid #include filename", "<bad") +
                                   error_at("bad.zi 2", "Unknown directive", "undef") +
                                   error_at("x.zdo 6", "Invalid definition of symbol", "name") +
                                   error_at("x.zdo 9", "Undefined variable", "LATE")));
  EXPECT_THAT(drive.list(), ElementsAre("bad.zi", "x.vh", "x.zdo"));
  // The symbol ok has index 0, so the faulty definition of name before it took no place in the
  // heap.
  EXPECT_THAT(drive.read("x.vh"), EndsWith(crlf("str_ok hstr(lh_h, 0)\n\n#endif // h\n\n")));
}

TEST(Source, EachLimitMayBeReachedButNotPassed) {
  const std::string string = "s=\"\";\n";
  const std::string alternate = "@ALT " + string;
  // The # keeps the letters from being packed into runs, so each statement takes 1000 bytes with
  // its terminator. Two heaps of 32 make 64,000, and the limit counts both together.
  const std::string kilobyte = "s#=\"" + std::string(999, 'k') + "\";\n";
  const struct {
    std::string at_limit;
    std::string beyond;
    int status;
    std::string message;
  } cases[] = {
      {repeated(":h\n", 32), "=i\n", 1, error_at("x.zdo 33", "Too many string heaps defined")},
      {":h\n" + repeated(string, 255), string, 1,
       error_at("x.zdo 257", "Too many symbols in heap", "h")},
      {":h\n" + repeated(string, 255), repeated(string + alternate, 300) + ":i\n", 1,
       error_at("x.zdo 857", "Too many symbols in heap", "h")},
      {":h\n" + string + repeated(alternate, 256), alternate, 255,
       error_at("x.zdo 259", "Too many alternates in heap", "h")},
      {repeated(":h\n" + repeated(kilobyte, 32), 2), string, 1,
       error_at("x.zdo 67", "Strings exceed maximum heap size")},
      {"#define K " + std::string(50000, 'k') + "\n", "s=" + repeated("K ", 50000) + ";\n", 1,
       error_at("x.zdo 2", "Strings exceed maximum heap size")},
      {repeated(":" + std::string(127, 'h') + "\n", 2), ":\n", 1,
       "Size of all heapnames exceeds maximum (256)\n"},
      {":h\n", "s=\"a\"\n\"b\"\n", 1, error_at("x.zdo 3", "premature end of file")},
      {":h\n", "#include \"gone\"\n", 1, "Fatal error opening 'gone.zi'!  Aborting...\n"},
  };
  const TempDrive drive;
  for (const auto& [at_limit, beyond, status, message] : cases) {
    SCOPED_TRACE(message);
    // Compiling the first part alone shows that the limit itself is allowed, so the error below
    // comes from what is added.
    EXPECT_EQ(compile(drive, at_limit).status, 0);
    const RunResult result = compile(drive, at_limit + beyond);
    EXPECT_EQ(result.status, status);
    EXPECT_THAT(result.out, EndsWith(message));
  }
}

TEST(Source, OnlyAQuotedIncludeIsLookedForInTheCurrentDirectory) {
  const TempDrive drive;
  drive.write("both.zi", "s=\"here\";");
  drive.write("lang/both.zi", "s=\"beside\";");
  // The text ends at the 0x1A byte; what follows it would be an error if it were read. The include
  // spells the name in lower case, so case must not matter either.
  drive.write("lang/Only.txt", "s=\"only\";\x1a not text");
  drive.write("lang/e.zdo",
              ":h\n#include \"both\"\n#INCLUDE <both>\n#include \"only.txt\"\n#include <C:\\both>");

  // The working directory stays at the root while the source is in lang, which makes the two
  // copies of both.zi tell the places apart.
  ASSERT_EQ(run("zando", {"lang\\e", "-p"}).status, 0);

  EXPECT_THAT(first_heap(drive.read("lang/e.ltf")), ElementsAre("here", "beside", "only", "here"));
}

TEST(Source, IncludesNestSevenDeep) {
  const TempDrive drive;
  for (int level = 1; level <= 7; ++level) {
    drive.write(std::to_string(level) + ".zi", "#include <" + std::to_string(level + 1) + ">\n");
  }
  drive.write("8.zi", "");
  // Files 2 to 8 make seven levels. Including them twice shows that a level is given back when its
  // file ends.
  EXPECT_EQ(compile(drive, "#include <2>\n#include <2>\n").status, 0);
  EXPECT_THAT(compile(drive, "#include <1>\n#on\n").out,
              EndsWith(error_at("7.zi 1", "Too many nested include files") +
                       error_at("x.zdo 2", "Unknown directive", "on")));

  // Followed to the full depth, these would be read 50 to the 7th times.
  const RunResult result = compile(drive, repeated("#include <x.zdo>\n", 50));
  EXPECT_EQ(result.status, 255);
  EXPECT_THAT(result.out, EndsWith(error_at("x.zdo 50", "Too many nested include files")));
}

TEST(Source, AStatementDoesNotRunOnBeyondItsFile) {
  const TempDrive drive;
  // The statement lacks its semicolon, and the line after the include would complete it if the two
  // files were read as one text.
  drive.write("half.zi", "s = \"a\"\n");
  EXPECT_THAT(compile(drive, ":h\n#include <half>\n\"b\";\n").out,
              EndsWith(error_at("half.zi 1", "premature end of file")));
}

}  // namespace
}  // namespace velmora::test
