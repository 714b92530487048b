// MORVEC's command line, and what it does to files.

#include <gmock/gmock.h>

#include <chrono>

#include "translate.h"

namespace velmora::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// The tests below compare whole outputs with this text in front, so a change of the banner has to
// be made here too.
const std::string kBanner =
    "\nMORVEC  Velmora Embedded Command Compiler (Advanced), Version 3.01.\n\n";
// Five dashes tell the two kinds of output apart: a .bbs file packs them into a repeat code, an
// .rbs file keeps them as they are.
const std::string kPlain = hex("19 '-' 05");
const std::string kRip = "-----";

// Each -r switches the kind, so two of them cancel out. The last name given is the output. A name
// that ends in a dot has no extension, while `menu.old` still gets .qsf added, as the source found
// is menu.old.qsf.
TEST(Morvec, DerivesTheOutputsNameAndKind) {
  const struct {
    const char* source;
    std::vector<std::string> args;
    const char* output;
    std::string bytes;
  } cases[] = {
      {"menu.qsf", {"MENU"}, "menu.bbs", kPlain},
      {"menu.qsr", {"menu"}, "menu.rbs", kRip},
      {"menu.qsf", {"menu", "-R"}, "menu.rbs", kRip},
      {"menu.qsf", {"-r", "menu", "-r"}, "menu.bbs", kPlain},
      {"menu.qsf", {"menu", "ignored", "x.y"}, "x.y", kPlain},
      {"menu.qsf", {"./menu.qsf", "./x"}, "x.bbs", kPlain},
      {"menu.qsf", {"menu", "out/"}, "out/menu.bbs", kPlain},
      {"menu", {"menu."}, "menu.bbs", kPlain},
      {"v1.2/menu.old.qsf", {"v1.2/menu.old"}, "v1.2/menu.old.bbs", kPlain},
      {"src/menu.qsf", {"c:\\src\\*.qsf"}, "src/menu.bbs", kPlain},
      {"src/menu.qsf", {"src/m???.qsf", "c:\\out"}, "out/menu.bbs", kPlain},
  };
  for (const auto& [source, args, output, bytes] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const TempDrive drive;
    // The last case names `out` without a slash, and it is taken as a directory only because it
    // exists.
    drive.make_directory("out");
    drive.write(source, "-----");
    EXPECT_EQ(run("morvec", args).status, 0);
    EXPECT_EQ(drive.read(output), bytes);
  }
}

TEST(Morvec, TakesAWildcardWithoutExtensionForSourcesAlone) {
  const TempDrive drive;
  // Each file holds its own name, so the content of an output shows which source it came from.
  for (const char* name : {"logo.ans", "logo.bbs", "menu.qsf", "menu.txt"}) drive.write(name, name);

  EXPECT_EQ(run("morvec", {"*"}).status, 0);

  EXPECT_EQ(drive.read("logo.bbs"), "logo.bbs");
  EXPECT_EQ(drive.read("menu.bbs"), "menu.qsf");
}

TEST(Morvec, CarriesOnlyTheSavedColourAndTheErrorsFromFileToFile) {
  const TempDrive drive;
  drive.make_directory("out");
  // This file leaves behind a saved 04, a label x, the RIP kind and one error. In the next file
  // `steady` must start from 07 again, `load` must give 04, the dashes must be packed, and x must
  // be undefined.
  drive.write("misc/a.qsr", "[red save /x][fg q]-----");
  drive.write("misc/b.qsf", "[steady load][include sub/b.inc][goto x]");
  drive.write("misc/sub/b.inc", "-----");

  const RunResult result = run("morvec", {"misc/*.qs?", "out/"});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kBanner +
                            "Compiling MISC/A.QSR        to OUT/A.RBS        : \n"
                            "    Invalid colour: `q'\n"
                            "Compiling MISC/B.QSF        to OUT/B.BBS        : \n"
                            "    Undefined symbol: `x'\n"
                            "\n*** 2 errors in compile ***\n");
  EXPECT_THAT(drive.read("out/a.rbs"), EndsWith(kRip));
  EXPECT_EQ(drive.read("out/b.bbs"), hex("16 01 10 87 16 01 10 84 19 '-' 05 0F 'V'") + "?????");
}

// An output with the same time as its source is compiled again; only a later one is left alone.
TEST(Morvec, SkipsOnlyASourceThatIsOlderThanItsOutput) {
  using namespace std::chrono_literals;
  const TempDrive drive;
  drive.write("menu.qsf", "new");
  const auto written = std::filesystem::last_write_time(drive.path("menu.qsf"));
  for (const auto& [lead, bytes] : {std::pair{4s, "much older"}, {0s, "new"}, {-4s, "new"}}) {
    // An earlier round may have compiled over the output, so its old content is put back each
    // time.
    drive.write("menu.bbs", "much older");
    std::filesystem::last_write_time(drive.path("menu.bbs"), written + lead);
    const RunResult result = run("morvec", {"menu", "-t"});
    EXPECT_EQ(drive.read("menu.bbs"), bytes);
    // A skipped source gets no line of its own, so only the banner and the end remain.
    EXPECT_EQ(result.out == kBanner + "\nDone!\n", lead > 0s);
  }
}

// The listing is compared as well as the contents, so a refused run may not leave a new or partial
// output behind either.
TEST(Morvec, FailsWithStatus1AndEveryFileAsItWas) {
  const TempDrive drive;
  const std::map<std::string, std::string> files = {
      {"a.qsf", "a"},
      {"b.qsr", "b"},
      {"copy.qsf", "[copy ./OLD.bbs][copy new.bbs]"},
      {"old.bbs", "o"},
      {"inc.qsf", "[include old.bbs]"},
  };
  for (const auto& [name, content] : files) drive.write(name, content);
  // The output name `link` gets .bbs and so leads to a.qsf itself, which a comparison of names
  // alone would not notice.
  std::filesystem::create_symlink("a.qsf", drive.path("link.bbs"));
  const std::vector<std::string> listing = drive.list();
  // A shell that expands an unquoted wildcard passes several sources, and the last would be taken
  // as the output and overwritten. An output that the source itself copies or includes is refused
  // too, even new.bbs, which does not exist yet.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "changes the default output extension to .RBS.\n"},
      {{"gone"}, "File not found: `gone'\n\n*** 1 errors in compile ***\n"},
      {{"old."}, "File not found: `old.'\n"},
      {{"a", "nowhere/"}, ": Error opening `NOWHERE/A.BBS' for output!\n"},
      {{"old.bbs"}, "Can't compile OLD.BBS to itself!  Skipping.\n"},
      {{"./a.qsf", "a.qsf"}, "Can't compile ./A.QSF to itself!"},
      {{"a", "link"}, "Can't compile A.QSF to itself!"},
      {{"a.qsf", "b.qsr"}, "wildcard needs quotes"},
      {{"a.qsf", "B.QSR."}, "wildcard needs quotes"},
      {{"a.qsf", "b.qsr", "./"}, "wildcard needs quotes"},
      {{"copy", "old"}, "Will not write over `./old.bbs'"},
      {{"copy", "new"}, "Will not write over `new.bbs'"},
      {{"inc", "old"}, "Will not write over `old.bbs'"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const RunResult result = run("morvec", args);
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, HasSubstr(message));
    EXPECT_EQ(drive.list(), listing);
    for (const auto& [name, content] : files) EXPECT_EQ(drive.read(name), content);
  }
}

TEST(Morvec, ReportsAFullDiskAndDoesNotTakeTheTornFileForUpToDate) {
  const TempDrive drive;
  drive.write("menu.qsf", "0123456789");
  // The source is made an hour old, so an output torn just now would look newer than it, and -t
  // would skip the source.
  std::filesystem::last_write_time(
      drive.path("menu.qsf"),
      std::filesystem::last_write_time(drive.path("menu.qsf")) - std::chrono::hours(1));

  // The ten bytes hold no run to pack, so the output cannot fit into four.
  const RunResult result = run("morvec", {"menu"}, {.file_size_limit = 4});

  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, HasSubstr("    Error writing `MENU.BBS'!\n"));
  // This run has no limit and has to compile again in spite of -t, or the torn output would stay.
  EXPECT_EQ(run("morvec", {"menu", "-t"}).status, 0);
  EXPECT_EQ(drive.read("menu.bbs"), "0123456789");
}

}  // namespace
}  // namespace velmora::test
