// GRALT as a whole: its command line, the reader, the directory question, and failing outputs.

#include <gmock/gmock.h>

#include <csignal>

#include "board.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const std::string kBanner = "\nGRALT  Velmora Control File Compiler, Version 3.01.\n\n";

// What the terminal receives when a status text is shown and then wiped: backspace, space,
// backspace for each character, so six times for `System`. The words before the text are not
// wiped.
std::string erased(std::string_view text) {
  std::string backspaces;
  for (std::size_t i = 0; i < text.size(); ++i) backspaces += "\b \b";
  return std::string(text) + backspaces;
}

std::string unknown(int line, const std::string& file, const std::string& word) {
  return "\n\aUnknown statement in line " + std::to_string(line) + " of `" + file + "':  `" + word +
         "'?\n";
}

// The expected line also decides which files must exist: `PRM` stands for the first four and
// `Menus` for the menu. A letter's meaning depends on what precedes it. In `-am` the `m` narrows
// the areas to message areas, but in `-afm` the `f` has already done so and `m` means menus.
// Switches that select no output leave the full set, and `-s103p` still honours its `p`.
TEST(Gralt, SwitchesSelectTheOutputs) {
  const struct {
    std::vector<std::string> switches;
    std::string start;
  } cases[] = {
      {{}, "Processing: PRM file, Message Areas, File Areas, Menus\n"},
      {{"-uo", "-"}, "Processing: PRM file, Message Areas, File Areas, Menus\n"},
      {{"-X"}, "Processing: PRM file, Message Areas, File Areas, Menus\n"},
      {{"/Pm"}, "Processing: PRM file, Menus\n"},
      {{"-am"}, "Processing: Message Areas\n"},
      {{"-afm"}, "Processing: File Areas, Menus\n"},
      {{"-a"}, "Processing: Message Areas, File Areas\n"},
      {{"-2S"}, "Processing: Message Areas, Vel 2.x Areas, File Areas\n"},
      {{"-s103p", "-y"},
       "Warning!  The '-s103' and '-s110' options are no longer supported.\n"
       "Warning!  The '-y' parameter is obsolete!\nProcessing: PRM file\n"},
  };
  for (const auto& [switches, start] : cases) {
    const Board board;
    const RunResult result = board.compile("Menu main\nEnd\nProtocol P\nEnd\n", switches);
    EXPECT_THAT(result.out, StartsWith(kBanner + start));
    for (const char* name : {"vel.prm", "access.dat", "colours.dat", "protocol.vel"}) {
      EXPECT_EQ(board.exists(name), start.find("PRM") != std::string::npos) << start << name;
    }
    EXPECT_EQ(board.exists("main.mnu"), start.find("Menus") != std::string::npos) << start;
  }
}

// No control file is written, so the usage cases must be refused before one is opened. The last
// case passes the switches and fails at the file: the extension is added even to a name that has
// one, giving `Vel.Ctl.Ctl`.
TEST(Gralt, RefusesABadCommandLine) {
  const Board board;
  const std::string usage = "\nCommand-line format:\n\n  GRALT <ctl_file> [[-x]...]\n\n";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, usage},
      {{"vel", "-ax"}, usage},
      {{"vel", "-2"}, usage},
      {{"vel", "pm"}, "\aInvalid command-line parameter:  `pm'!\n" + usage},
      {{"vel", "-pq"}, "\aInvalid command-line parameter:  `-pq'!\n" + usage},
      {{"vel.ctl", "-m"},
       "Processing: Menus\n\nParsing `Vel.Ctl.Ctl':  \aFatal error opening `Vel.Ctl.Ctl' for "
       "read!\n"},
  };
  for (const auto& [args, start] : cases) {
    const RunResult result = run("gralt", args);
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, StartsWith(kBanner + start));
  }
}

// Within one kind of status only the name is wiped and replaced, but going from a section to an
// access class starts a new line. An error message breaks the status, which is then printed again.
// The missing sections cost the board its `vel.prm`, yet the run ends with status 0 and the other
// two data files stay.
TEST(Gralt, KeepsAStatusLineAndWarnsOfMissingSections) {
  const Board board;
  const RunResult result =
      board.gralt("System\nEnd\nColor\nEnd\nAccess Top Dog\nOops\nEnd\nProtocol\nEnd\n", {"-p"});

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            kBanner + "Processing: PRM file\n\nParsing `Vel.Ctl':\nCompiling Section: " +
                erased("System") + "Colors\nCompiling Access:  Top Dog" +
                unknown(6, "Vel.Ctl", "Oops") +
                "Compiling Access:  Top Dog\nCompiling Section: \n"
                "\nWriting Velmora Version 9 PRM file..."
                "\n\aWarning!  PRM creation specified, but all sections are not present!"
                "\n\nDone!\n");
  EXPECT_THAT(board.drive.list("vel"), ElementsAre("access.dat", "colours.dat", "vel.ctl"));
}

TEST(Reader, CountsEveryLineOfEveryFile) {
  const Board board;
  board.write("sub/MORE.ctl", "\nVersion17\ninner");
  board.write("sub/more.ctl", "wrong file\n");
  const RunResult result = board.gralt(
      "; comment\n   % comment\n12;x\nApp a\nSection Other\nanything\nEnd Other\n"  // 1 to 7
      "Reader\n\n  ; comment\nend\nInclude sub/MORE.ctl\n" +                        // 8 to 12
          std::string(254, ' ') +
          "piece\nSection Unended\nanything\n",  // 13, 14
      {"-m"});

  const std::string status = "Compiling Section: Reader";
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out,
              EndsWith("`Vel.Ctl':" + unknown(3, "Vel.Ctl", "12") + "\n" + status +
                       "\nParsing `Sub/More.Ctl':" + unknown(3, "Sub/More.Ctl", "inner") + status +
                       unknown(14, "Vel.Ctl", "piece") + status + "\n\nDone!\n"));
}

// The loop runs through two files: VEL.CTL is still open when `loop.ctl` names it again, by a full
// path and in capitals. `empty.ctl` has been closed before its second Include, so that one is
// allowed.
TEST(Reader, RefusesAFileThatIncludesItselfButNotOneIncludedTwice) {
  const Board board;
  board.write_text("empty.ctl", "");
  board.write_text("loop.ctl", "Include empty.ctl\nInclude empty.ctl\nInclude C:\\VEL\\VEL.CTL\n");

  const RunResult result = board.gralt("Include loop.ctl\n");

  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out,
              EndsWith("Error!  `C:\\Vel\\Vel.Ctl' includes itself, in line 3 of `Loop.Ctl'!\n"));
}

TEST(Gralt, TakesHostPaths) {
  const Board board;
  const std::string system = board.drive.path("srv/bbs").string();

  const RunResult result = board.compile("System\nPath System " + system +
                                         "/\nLog File logs/a.log\n"
                                         "End\nSession\nMenu Path " +
                                         system +
                                         "/menus\nEnd\n"
                                         "Menu Main\nEnd\n");

  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(board.drive.list("srv/bbs"), ElementsAre("colours.dat", "menus"));
  EXPECT_TRUE(board.drive.exists("srv/bbs/menus/main.mnu"));
  // A relative log path is taken from the working directory, C:\VEL, not from the system path
  // given just above it.
  EXPECT_TRUE(board.exists("logs"));
}

// Only the answer's first letter counts, in either case, and an empty line means yes. Other text
// asks again. When a pipe then runs dry, as after `?`, the default applies and the directory is
// made. With `-u` nothing is asked.
TEST(DirectoryQuestion, IsAnsweredAtATerminalOrFromAPipe) {
  const std::string status = "Compiling Section: System";
  const std::string question = "\rCreate dir `new\\misc\\' [Y,n]? " + status;
  const std::string creating = "\rCreating directory `new\\misc\\'\n" + status;
  const struct {
    RunOptions options;
    std::string switches;
    std::string dialogue;
  } cases[] = {
      {{.input = "yes\n", .terminal = true}, "-p", question + creating},
      {{.input = "what\nN\n", .terminal = true}, "-p", question + question},
      {{.input = "\r\n"}, "-p", question + creating},
      {{.input = "no\n"}, "-p", question},
      {{.input = "?\n"}, "-p", question + question + creating},
      {{.input = "n\n", .terminal = true}, "-pu", creating},
  };
  for (const auto& [options, switches, dialogue] : cases) {
    const Board board;
    const RunResult result = board.compile("System\nPath Misc new\\misc\n", {switches}, options);
    EXPECT_THAT(result.out, HasSubstr("\nWarning!  Path `New\\Misc\\' does not exist!\n" + status +
                                      dialogue + "\n"));
    // A dialogue that ends in the creating line is the sign that the directory must be there. Both
    // levels, `new` and `new\misc`, are made at once.
    EXPECT_EQ(board.exists("new/misc"), dialogue.ends_with(creating)) << options.input;
  }
}

// No answer is supplied, so the signal alone has to end the wait. The question stays unanswered
// and its directory is not made.
TEST(DirectoryQuestion, EndsTheRunAtOnceWhenAStopSignalWaits) {
  const Board board;
  // The menu is written before the question is asked, and the signal comes as it is.
  const RunResult result =
      board.compile("Menu Main\nEnd\nSystem\nPath Misc new\\misc\n", {},
                    {.terminal = true, .trap = WriteTrap{.at = 1, .signal = SIGINT}});
  EXPECT_EQ(result.status, kStatusSignalled + SIGINT);
  EXPECT_THAT(result.out,
              EndsWith("\rCreate dir `new\\misc\\' [Y,n]? \n\nStopped by Ctrl-C (SIGINT).\n"));
  EXPECT_FALSE(board.exists("new/misc"));
}

// The letters a to j each stand for one setting, and `in` and `out` must be absent from the
// listing. For the log file only its directory `d` is made. The paths are looked at although `-um`
// writes no parameter file.
TEST(DirectoryQuestion, IsAskedForAllButTheMailersDirectories) {
  const Board board;
  board.compile(
      "System\nPath Language a\nPath Temp b\nPath IPC c\nLog File d\\log\n"
      "Path Inbound in\nPath Outbound out\nEnd\nMatrix\nPath NetInfo e\nEnd\n"
      "Session\nAttach Path f\nRIP Path g\nMenu Path h\nStage Path i\nEnd\nReader\nWork Dir j\n",
      {"-um"});

  EXPECT_THAT(board.drive.list("vel"),
              ElementsAre("a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "vel.ctl"));
  EXPECT_THAT(board.drive.list("vel/b"), ElementsAre("$temp$.$$$"));
}

// A directory with the output's name makes the open fail whatever rights the user has. `top.mnu`
// reports a copy instead, since the menu is written under its first name and copied to the others.
TEST(Outputs, ThatCannotBeOpenedAreFatal) {
  const std::pair<std::string, std::string> cases[] = {
      {"main.mnu", "\n\aError opening 'Main.mnu' for write!\n"},
      {"top.mnu", "\n\aError copying `Main.mnu' to `Top.MNU'!\n"},
      {"protocol.vel", "\n\aCan't open C:\\Vel\\protocol.vel!\n"},
      {"vel.prm", "\n\aError opening `vel.prm' for write!\n"},
      {"access.dat", "\n\aError opening `access.dat' for write!\n"},
      {"colours.dat", "Can't open colour data file (`C:\\Vel\\colours.dat')!  Aborting...\n"},
  };
  for (const auto& [name, message] : cases) {
    const Board board;
    board.make_directory(name);
    const RunResult result = board.compile("Menu Main Top\nEnd\nProtocol P\nEnd\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith(message));
  }
}

// The limit holds for each file, so it must let every earlier output through and stop the one
// named. A menu's header is 18 bytes, so the write after it fails, and 840 leaves 11 bytes beyond
// the 829 of the fixed part of `vel.prm`. One protocol takes 2 + 280 + 404 = 686 bytes, so 1000
// cuts the second. At 17, `access.dat` fits and the 18 bytes of `colours.dat` do not.
TEST(Outputs, ThatAreCutOffAreFatal) {
  const struct {
    std::string control;
    rlim_t room;
    std::string message;
  } cases[] = {
      {kMinimalSections + "Menu Main\n", 18, "Error writing `Main.mnu'!\n"},
      {kMinimalSections, 840, "Error writing `vel.prm'!\n"},
      {"Protocol A\nEnd\nProtocol B\n", 1000, "Error writing `protocol.vel'!\n"},
      {"", 12, "Error writing `access.dat'!\n"},
      {"", 17, "Can't write to colours.dat\n"},
  };
  for (const auto& [control, room, message] : cases) {
    const Board board;
    const RunResult result = board.gralt(control, {}, {.file_size_limit = room});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith(message));
    EXPECT_THAT(result.out, Not(HasSubstr("Done!")));
  }
}

}  // namespace
}  // namespace velmora::test
