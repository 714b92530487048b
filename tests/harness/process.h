// Running the built programs, running code in a second process, and making writes fail.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fio.h"

namespace velmora::test {

/// The status of a process that a signal ended is this plus the signal's number.
inline constexpr int kStatusSignalled = 128;

struct RunOptions {
  std::string input;  ///< all of standard input; keep it under 4 KB
  std::map<std::string, std::string> environment;
  std::optional<rlim_t> file_size_limit;  ///< a full disk: no file is written beyond this size
  bool terminal = false;                  ///< the input is typed at a terminal, and never ends
  unsigned timeout_seconds = 120;         ///< after which SIGALRM ends the program
};

struct RunResult {
  int status = 0;
  std::string out;
  std::string err;
  /// The most memory held. Never less than what the caller held when it started the program.
  long peak_kib = 0;
};

/// Runs one of the suite's programs ("gralt") in the working directory. A sanitizer's finding ends
/// it with SIGABRT, so that it cannot pass for a fatal error of the program's own.
RunResult run(const std::string& program, const std::vector<std::string>& args = {},
              const RunOptions& options = {});

/// The same for a command of the host, found through PATH.
RunResult run_host(const std::string& command, const std::vector<std::string>& args,
                   const RunOptions& options = {});

/// A function running in a forked process, which is killed if it is still there at the end. It
/// inherits open files with their locks, so start it before opening any.
class ChildProcess {
 public:
  /// The function's result is the exit status.
  explicit ChildProcess(const std::function<int()>& body);
  ~ChildProcess() { kill(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// In the child: stops it, with all that it holds, until it is killed.
  [[noreturn]] static void hold();
  /// Waits for the child to call `hold`; false when it ended instead.
  bool wait_until_holding();

  /// Waits for the exit status.
  int wait();
  void kill();

 private:
  pid_t pid_;
};

/// A node of the board: another process that holds a file open, in a share mode that denies the
/// others writing to it, or with `kShareDenyReadWrite` reading too.
class HeldFile {
 public:
  explicit HeldFile(const std::string& name, unsigned share = kShareDenyWrite);

  /// False when the file could not be held.
  bool holding() { return process_.wait_until_holding(); }

 private:
  ChildProcess process_;
};

/// A full disk for this process: while it lives, no file is written beyond the size.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &previous_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
};

}  // namespace velmora::test
