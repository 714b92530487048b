// Running the built programs, running code in a second process, and making writes fail.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dos/file.h"
#include "support/program.h"  // kStatusSignalled, for a process that a signal ended

namespace velmora::test {

/// Where a run is stopped: as its `at`th write returns, with this signal (see write_trap.h).
struct WriteTrap {
  int at = 0;  ///< 0 stops it nowhere, and only counts its writes
  int signal = 0;
};

struct RunOptions {
  std::string input;  ///< all of standard input; keep it under 4 KB
  std::map<std::string, std::string> environment;
  std::optional<rlim_t> file_size_limit;      ///< a full disk: no file is written beyond this size
  std::optional<rlim_t> address_space_limit;  ///< memory that runs out: no more is mapped than this
  bool terminal = false;                      ///< the input is typed at a terminal, and never ends
  unsigned timeout_seconds = 120;             ///< after which SIGALRM ends the program
  std::optional<WriteTrap> trap;
};

struct RunResult {
  int status = 0;
  std::string out;
  std::string err;
  /// The most memory held. Never less than what the caller held when it started the program.
  long peak_kib = 0;
  /// With a trap, the writes that the program made, when it ended by itself; else -1.
  int writes = -1;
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
  void send(int signal) const;
  /// 0 once it has been waited for.
  pid_t pid() const { return pid_; }
  void kill();

 private:
  pid_t pid_;
};

/// How a node of the board holds a file: open with a share mode, and perhaps with a region locked.
struct Hold {
  dos::OpenMode mode;
  std::uint32_t locked_bytes = 0;  ///< from the start of the file
};

/// A node that reads the file and denies the others writing to it, or anything at all.
inline constexpr Hold kDenyingWrites{{dos::Access::kRead, dos::Access::kWrite}};
inline constexpr Hold kDenyingAll{{dos::Access::kRead, dos::Access::kReadWrite}};

/// A process that holds a file through the DOS layer, as a node does, until this is destroyed.
/// The name is a DOS name, taken from the working directory. Throws when the open or the lock
/// fails.
class HeldFile {
 public:
  explicit HeldFile(const std::string& name, Hold how = kDenyingWrites);

  /// False once the file has been deleted or renamed, which no process may do while it is held.
  bool kept_its_name() const;

 private:
  std::string name_;
  ChildProcess holder_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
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
