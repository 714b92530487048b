// Ctrl-C, a closed terminal and a service stop (SIGINT, SIGHUP, SIGTERM) never leave the board a
// torn file. Sent at any write of a program, the signal waits until every file in hand is whole
// and every group that the board reads together is all old or all new; then the program ends with
// a message and status 128 plus the signal.

#include <gmock/gmock.h>

#include <cctype>
#include <csignal>
#include <string>
#include <tuple>
#include <vector>

#include "suite/example_board.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// The board's commands, and the runs that write what those do not: a language with its
/// parameter-file update, a scan from a toss log, and a Vortel base's lastread file.
std::vector<const char*> writing_commands() {
  std::vector<const char*> commands(std::begin(kBoardCommands), std::end(kBoardCommands));
  commands.insert(commands.end(),
                  {"zando lang/english", "kivett @echotoss.log local", "pinlast $msg/help 5 20"});
  return commands;
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

/// The groups that the board reads together, and ZANDO's language with the parameter file that
/// holds its sizes and the include files made from it.
std::vector<const char*> groups() {
  std::vector<const char*> all(std::begin(kTogether), std::end(kTogether));
  all.push_back("vel.prm lang/english.ltf lang/english.vh lang/english.h lang/english.lth");
  return all;
}

void replace(const ExampleBoard& board, const std::string& name, std::string_view old_text,
             std::string_view new_text) {
  std::string text = board.read(name);
  text.replace(text.find(old_text), old_text.size(), new_text);
  board.write(name, text);
}

/// Changes to the control files, so that the parameter file, the access file, a menu and every
/// file of each group of area files come out unlike the old ones: a group that is part old and
/// part new shows.
void add_control_news(const ExampleBoard& board) {
  replace(board, "vel/system.ctl", "Ida Marsh", "Ida Marsh-Reed");
  replace(board, "vel/system.ctl", "Known to the sysop", "Known to the sysop by sight");
  replace(board, "vel/areas.ctl", "Talk among ourselves", "Talk among ourselves, over tea");
  replace(board, "vel/menus.ctl", "Area change", "Change of area");
  board.write("vel/areas.ctl", board.read("vel/areas.ctl") +
                                   "\nMsgArea Tea\n"
                                   "  ACS Guest\n"
                                   "  Path C:\\Vel\\Msg\\Tea\n"
                                   "  Style Local Pub *.MSG\n"
                                   "End MsgArea\n"
                                   "\nFileArea Charts\n"
                                   "  ACS Member\n"
                                   "  Download C:\\Files\\Charts\n"
                                   "End FileArea\n");
}

using Param = std::tuple<const char*, int>;

std::string name_of(const ::testing::TestParamInfo<Param>& info) {
  std::string name = std::get<0>(info.param);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  const int signal = std::get<1>(info.param);
  return name + (signal == SIGINT ? "_SIGINT" : signal == SIGTERM ? "_SIGTERM" : "_SIGHUP");
}

class StopSignal : public ::testing::TestWithParam<Param> {};

TEST_P(StopSignal, WaitsUntilEveryFileIsWholeAndEndsTheRunWithAMessage) {
  const auto [command, signal] = GetParam();
  const ExampleBoard board;
  add_news(board);
  add_control_news(board);
  const Files before = board.files();
  ASSERT_EQ(board.run_command(command).status, 0);
  const Files whole = board.files();

  for (int at = 1;; ++at) {
    board.restore(before);
    const RunResult result = board.run_command(command, {.trap = WriteTrap{at, signal}});
    SCOPED_TRACE("signal at write " + std::to_string(at) + ": status " +
                 std::to_string(result.status) + "\n" + result.out + result.err);
    if (result.writes >= 0 && result.writes < at) {
      // Every write is done, and the signal was never sent.
      EXPECT_EQ(result.status, 0);
      EXPECT_THAT(changes(whole, board.files()), ElementsAre());
      break;
    }
    EXPECT_EQ(result.status, kStatusSignalled + signal);
    EXPECT_THAT(result.out, HasSubstr("Stopped by"));
    EXPECT_THAT(torn(before, whole, board.files(), groups()), ElementsAre());
    if (::testing::Test::HasFailure()) break;
  }
}

// A SIGKILL, like a power loss, cannot be held off, and GRALT writes its files in place; the
// operator runs it again.
TEST(Killed, GraltLeavesNothingThatItsNextRunDoesNotMend) {
  const ExampleBoard board;
  add_control_news(board);
  const Files before = board.files();
  constexpr const char* kCommand = "gralt vel -x -2a -u";
  ASSERT_EQ(board.run_command(kCommand).status, 0);
  const Files whole = board.files();

  for (int at = 1;; ++at) {
    board.restore(before);
    const RunResult killed = board.run_command(kCommand, {.trap = WriteTrap{at, SIGKILL}});
    if (killed.writes >= 0) break;  // it ended by itself before the write
    const RunResult again = board.run_command(kCommand);
    SCOPED_TRACE("killed at write " + std::to_string(at) + ", then run again:\n" + again.out);
    EXPECT_EQ(again.status, 0);
    EXPECT_THAT(changes(whole, board.files()), ElementsAre());
    if (::testing::Test::HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, StopSignal,
                         ::testing::Combine(::testing::ValuesIn(writing_commands()),
                                            ::testing::ValuesIn(kStopSignals)),
                         name_of);

}  // namespace
}  // namespace velmora::test
