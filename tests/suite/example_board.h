// The board of example/, set up on a scratch drive, for tests that need every kind of file at once.
#pragma once

#include <map>
#include <string>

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

/// An export of the tracking database that holds a message the database lacks, for ledgin.
inline constexpr const char* kNewTrackedMessage =
    R"("NEW","IDA","Help","41","0","2","03/07/1995","10:20:44")";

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

}  // namespace velmora::test
