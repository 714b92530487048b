// The board of example/, set up on a scratch drive, for tests that need every kind of file at once.
#pragma once

#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harness/process.h"
#include "harness/temp_drive.h"

namespace velmora::test {

/// The content of every file on a drive, by its path from the root.
using Files = std::map<std::string, std::string>;

/// Every program at work on the board, each writing what it writes most.
inline constexpr const char* kBoardCommands[] = {
    "gralt vel -x -2a -u",
    "gralt vel -m",
    "zando lang/english -p -s -d",
    "morvec misc/welcome",
    "cevrom misc/welcome again",
    "pixtran misc/logo",
    "pixblit misc/logo",
    "kivett all -c",
    "folkshift -q",
    "folkshift -l",
    "ledgin",
    "ledgout -",
    "pinlast msg/lobby 400",
    "mendmark user.bbs 1 3",
    "ringtally 1 5",
};

/// The files of the tracking database, in "vel".
inline constexpr const char* kTrackingFiles =
    "trkmsg.db trkmsg.i00 trkmsg.i01 trkmsg.i02 trkown.i00 trkarea.i00";

/// Files that the board reads together: one of them new and another old is as bad as a torn one.
inline constexpr const char* kTogether[] = {
    "marea.dat marea.idx", "farea.dat farea.idx",       "area.dat area.ndx area.idx",
    "user.bbs user.idx",   "msg/help.vtd msg/help.vti", kTrackingFiles,
};

/// The words of a list such as kTrackingFiles.
std::vector<std::string> words_of(std::string_view text);

/// The names of the files that differ between the two.
std::vector<std::string> changes(const Files& from, const Files& to);

/// The files that are neither as they were nor as a whole run leaves them, and the groups (of
/// files in "vel") that are part old and part new.
std::vector<std::string> torn(const Files& before, const Files& whole, const Files& after,
                              std::span<const char* const> groups = kTogether);

/// An export of the tracking database that holds a message the database lacks, for ledgin.
inline constexpr const char* kNewTrackedMessage =
    R"("NEW","IDA","Help","41","0","2","03/07/1995","10:20:44")";

class ExampleBoard;

/// Gives the Vortel area another owner, whom GRALT records in the tracking database, unless it
/// has that one already.
void give_new_owner(const ExampleBoard& board);

class ExampleBoard : public TempDrive {
 public:
  /// Runs example/setup, and throws if that fails. The working directory is then "vel".
  ExampleBoard();

  const std::string& setup_output() const { return setup_output_; }

  Files files() const;

  /// Puts the files back as they were, and removes all others. Directories stay.
  void restore(const Files& files) const;

  /// Runs a command line ("gralt vel -u"), in which every question is answered with yes.
  static RunResult run_command(std::string_view command, RunOptions options = {});

 private:
  std::string setup_output_;
};

/// Runs that finish the work of an earlier run of theirs that was killed, and the file in "vel"
/// that the killed run left for them.
struct FinishingRun {
  const char* command;
  const char* leftover;
  /// What the killed run was given to do, if the board as it stands gives it nothing.
  void (*news)(const ExampleBoard& board) = nullptr;
};

inline constexpr FinishingRun kFinishingRuns[] = {
    {"folkshift -q", "user$$$.wrk"},
    {"folkshift -l", "user$$$.wrk"},
    {"gralt vel -x -2a -u", "trkarea.i$$", give_new_owner},
};

/// A command of the board, run as it stands or after a kill of that command that left it work to
/// finish.
struct BoardRun {
  const char* command;
  const FinishingRun* after = nullptr;
};

void PrintTo(const BoardRun& run, std::ostream* out);

/// Each of kBoardCommands, then each of kFinishingRuns.
std::vector<BoardRun> board_runs();

/// Gives the news, then leaves the board as a SIGKILL leaves it halfway through the writes of the
/// run after which the leftover is there and not empty, and returns the files as they were before
/// that run. Throws when there is none.
Files kill_leaving(const ExampleBoard& board, const FinishingRun& run);

/// What has happened since the programs last ran: more strings in the language, new display
/// source and art, new mail in both *.msg areas, a message to import into the tracking database,
/// and a new owner for the Vortel area.
void add_news(const ExampleBoard& board);

}  // namespace velmora::test
