// Ctrl-C, a closed terminal and a service stop (SIGINT, SIGHUP, SIGTERM) never leave the board a
// torn file. Sent at any write of a program, the signal waits until the program has finished what
// its manual promises, so that the files are as a run of that much leaves them; then the program
// ends with a message that names the signal, and status 128 plus the signal.

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "harness/stop_signals.h"
#include "suite/example_board.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::Not;

/// A command line, and what it finishes after a stop signal, as its manual promises. GRALT, ZANDO,
/// KIVETT, LEDGIN and LEDGOUT finish their whole run, and CEVROM, PIXTRAN, PIXBLIT, PINLAST,
/// MENDMARK and RINGTALLY their one output, which is their whole run too. MORVEC finishes the file
/// in hand and FOLKSHIFT the switch in hand: a run of several such parts leaves the files as a run
/// of the parts up to the one in hand does.
struct Command {
  const char* line;
  /// For each part but the last, the command line of the parts up to it.
  std::vector<const char*> earlier_parts;
};

void PrintTo(const Command& command, std::ostream* out) { *out << '"' << command.line << '"'; }

/// The board's commands, and the runs that write what those do not: a language with its
/// parameter-file update, a scan from a toss log, a Vortel base's lastread file, two display files
/// and two switches.
std::vector<Command> commands() {
  std::vector<Command> commands;
  for (const char* line : kBoardCommands) commands.push_back({line});
  commands.insert(commands.end(), {
                                      {"zando lang/english"},
                                      {"kivett @echotoss.log local"},
                                      {"pinlast $msg/help 5 20"},
                                      {"morvec misc/*.qsf", {"morvec misc/notice"}},
                                      {"folkshift -q -3", {"folkshift -q"}},
                                  });
  return commands;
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

using Param = std::tuple<Command, NamedSignal>;

std::string name_of(const ::testing::TestParamInfo<Param>& info) {
  std::string name = std::get<0>(info.param).line;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name + "_" + std::get<1>(info.param).id;
}

class StopSignal : public ::testing::TestWithParam<Param> {};

TEST_P(StopSignal, FinishesWhatItPromisesAndEndsTheRunWithAMessageThatNamesTheSignal) {
  const auto& [command, stop] = GetParam();
  const ExampleBoard board;
  add_news(board);
  add_control_news(board);
  board.write("vel/misc/notice.qsf", "[cls white]The quiz is on Friday.\n");
  const Files before = board.files();

  // Where each part ends: the writes made by then, which the run of the parts up to it makes too,
  // and the files as they are then.
  struct PartEnd {
    int writes;
    Files files;
  };
  std::vector<PartEnd> ends;
  std::vector<const char*> parts = command.earlier_parts;
  parts.push_back(command.line);
  for (const char* part : parts) {
    board.restore(before);
    const RunResult result = board.run_command(part, {.trap = WriteTrap{}});
    ASSERT_EQ(result.status, 0) << part << "\n" << result.out << result.err;
    // A part that changed nothing would not show a run that went on past it.
    if (!ends.empty()) {
      ASSERT_THAT(changes(ends.back().files, board.files()), Not(IsEmpty()));
    }
    ends.push_back({result.writes, board.files()});
  }

  for (int at = 1;; ++at) {
    board.restore(before);
    const RunResult result = board.run_command(command.line, {.trap = WriteTrap{at, stop.signal}});
    SCOPED_TRACE("signal at write " + std::to_string(at) + ": status " +
                 std::to_string(result.status) + "\n" + result.out + result.err);
    if (result.writes >= 0 && result.writes < at) {
      // Every write is done, and the signal was never sent.
      EXPECT_EQ(result.status, 0);
      EXPECT_THAT(changes(ends.back().files, board.files()), ElementsAre());
      break;
    }
    // The part in hand is the first that has made this write by its end.
    const auto in_hand =
        std::ranges::find_if(ends, [&](const PartEnd& end) { return end.writes >= at; });
    ASSERT_NE(in_hand, ends.end());
    EXPECT_EQ(result.status, kStatusSignalled + stop.signal);
    EXPECT_THAT(result.out, EndsWith(stop_message(stop)));
    EXPECT_THAT(changes(in_hand->files, board.files()), ElementsAre());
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
                         ::testing::Combine(::testing::ValuesIn(commands()),
                                            ::testing::ValuesIn(kStopSignals)),
                         name_of);

}  // namespace
}  // namespace velmora::test
