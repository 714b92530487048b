/*
 * Starts programs and forked helpers for the tests, and turns the way they end into a single
 * status number. A run sets up its channels, writes the input, forks, and lets the child set its
 * environment and limits before it executes the command; the parent then drains the output and
 * only afterwards waits. The helper classes keep a process, a held file or a size limit in force
 * for as long as the object lives.
 */
#include "harness/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "support/file.h"

namespace velmora::test {
namespace {

constexpr int kStatusNotStarted = 127;

// Call it directly on the result, before anything else can change `errno`.
int checked(int result, const char* call) {
  if (result < 0) throw std::system_error(errno, std::generic_category(), call);
  return result;
}

/// Two descriptors: what is written to the one is read from the other.
struct Channel {
  int read_end;
  int write_end;
};

Channel open_pipe() {
  std::array<int, 2> ends{};
  // Close-on-exec keeps these descriptors out of the program, while the copies that `dup2` makes
  // stay open. Otherwise the program could hold the write end of its own input and never see that
  // input end.
  checked(::pipe2(ends.data(), O_CLOEXEC), "pipe");
  return {ends[0], ends[1]};
}

Channel open_terminal() {
  const int keyboard = checked(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC), "posix_openpt");
  checked(::grantpt(keyboard), "grantpt");
  checked(::unlockpt(keyboard), "unlockpt");
  // The program reads from the terminal side, and the test types into the side that controls it.
  return {checked(::open(::ptsname(keyboard), O_RDWR | O_NOCTTY | O_CLOEXEC), "open"), keyboard};
}

int status_of(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                : kStatusSignalled + WTERMSIG(wait_status);
}

/// A file of the host's temporary directory, removed with this.
class ScratchFile {
 public:
  // `mkstemp` puts the chosen name into `path_` in place. Only the name is needed, so the
  // descriptor is closed at once.
  ScratchFile() { ::close(checked(::mkstemp(path_.data()), "mkstemp")); }
  ~ScratchFile() { ::unlink(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }
  std::string read() const {
    std::string text;
    if (std::FILE* file = std::fopen(path_.c_str(), "r")) {
      std::array<char, 64> buffer{};
      while (std::fgets(buffer.data(), buffer.size(), file) != nullptr) text += buffer.data();
      std::fclose(file);
    }
    return text;
  }

 private:
  std::string path_ = "/tmp/velmora-writes-XXXXXX";
};

// Runs in the forked child and never returns. What it sets here, the limits and the alarm
// included, survives `execvp`. `write_count` must not be null when a trap is set.
[[noreturn]] void become(std::vector<std::string> command_line, const RunOptions& options,
                         const ScratchFile* write_count) {
  // A preloaded trap comes before the sanitizers' runtime, which is then not to insist on coming
  // first.
  ::setenv("ASAN_OPTIONS", "abort_on_error=1:verify_asan_link_order=0", 1);
  ::setenv("UBSAN_OPTIONS", "abort_on_error=1:print_stacktrace=1", 1);
  if (options.trap) {
    ::setenv("LD_PRELOAD", VELMORA_WRITE_TRAP_MODULE, 1);
    ::setenv(
        "WRITE_TRAP",
        (std::to_string(options.trap->at) + " " + std::to_string(options.trap->signal)).c_str(), 1);
    ::setenv("WRITE_TRAP_COUNT", write_count->path().c_str(), 1);
  }
  // Applied last, so that a test can override any of the variables above.
  for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
  if (options.file_size_limit) {
    const rlimit limit{*options.file_size_limit, *options.file_size_limit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.address_space_limit) {
    const rlimit limit{*options.address_space_limit, *options.address_space_limit};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  // An ignored signal stays ignored across `execvp`, and `FileSizeLimit` may have ignored this one
  // in the test process.
  std::signal(SIGXFSZ, SIG_DFL);  // coping with it is the program's own business
  ::alarm(options.timeout_seconds);

  // The pointers lead into the strings of `command_line`, which must not change from here on.
  std::vector<char*> argv;
  argv.reserve(command_line.size() + 1);
  for (std::string& word : command_line) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  std::perror(argv[0]);
  ::_exit(kStatusNotStarted);
}

/// Reads both descriptors to their ends, and closes them.
void collect(int out, int err, RunResult& result) {
  // Both are watched together, because a program blocked on one full pipe would never close the
  // other.
  std::array<pollfd, 2> sources{{{.fd = out, .events = POLLIN}, {.fd = err, .events = POLLIN}}};
  std::array<char, 16384> buffer{};
  // A source that ends gets descriptor -1, which `poll` skips and reports no events for. A failed
  // read counts as an end too.
  while (sources[0].fd >= 0 || sources[1].fd >= 0) {
    checked(::poll(sources.data(), sources.size(), -1), "poll");
    for (pollfd& source : sources) {
      if (source.revents == 0) continue;
      const ssize_t count = ::read(source.fd, buffer.data(), buffer.size());
      if (count > 0) {
        (source.fd == out ? result.out : result.err)
            .append(buffer.data(), static_cast<std::size_t>(count));
      } else {
        ::close(std::exchange(source.fd, -1));
      }
    }
  }
}

}  // namespace

RunResult run(const std::string& program, const std::vector<std::string>& args,
              const RunOptions& options) {
  return run_host(VELMORA_BIN_DIR "/" + program, args, options);
}

RunResult run_host(const std::string& command, const std::vector<std::string>& args,
                   const RunOptions& options) {
  const Channel in = options.terminal ? open_terminal() : open_pipe();
  const Channel out = open_pipe();
  const Channel err = open_pipe();
  // Nobody reads yet, so the channel has to take the whole input at once.
  checked(static_cast<int>(::write(in.write_end, options.input.data(), options.input.size())),
          "write");
  // Closing the pipe gives the program the end of its input. A terminal stays open until the
  // program has ended, as closing it would hang up on the program.
  if (!options.terminal) ::close(in.write_end);

  const std::optional<ScratchFile> write_count =
      options.trap ? std::make_optional<ScratchFile>() : std::nullopt;
  const pid_t pid = checked(::fork(), "fork");
  if (pid == 0) {
    ::dup2(in.read_end, STDIN_FILENO);
    ::dup2(out.write_end, STDOUT_FILENO);
    ::dup2(err.write_end, STDERR_FILENO);
    std::vector<std::string> command_line = args;
    command_line.insert(command_line.begin(), command);
    become(std::move(command_line), options, write_count ? &*write_count : nullptr);
  }
  // While the parent held a write end, `collect` would wait forever for the end of the output.
  for (const int descriptor : {in.read_end, out.write_end, err.write_end}) ::close(descriptor);

  RunResult result;
  // Must come before the wait: a program with more output than a pipe holds cannot end until it is
  // read.
  collect(out.read_end, err.read_end, result);
  int wait_status = 0;
  rusage usage{};
  checked(::wait4(pid, &wait_status, 0, &usage), "wait4");
  if (options.terminal) ::close(in.write_end);
  result.status = status_of(wait_status);
  result.peak_kib = usage.ru_maxrss;
  if (write_count) {
    const std::string count = write_count->read();
    // An empty count leaves `writes` at -1.
    if (!count.empty()) result.writes = std::stoi(count);
  }
  return result;
}

// An exception from the body meets `noexcept` and ends the child with SIGABRT. `_exit` skips exit
// handlers and destructors, so the child does not clean up what still belongs to the parent.
ChildProcess::ChildProcess(const std::function<int()>& body) : pid_(checked(::fork(), "fork")) {
  // The child never returns into the test, not even by an exception.
  if (pid_ == 0) [&]() noexcept { ::_exit(body()); }();
}

void ChildProcess::hold() {
  // The loop stops it again should a SIGCONT wake it.
  for (;;) std::raise(SIGSTOP);
}

bool ChildProcess::wait_until_holding() {
  int wait_status = 0;
  // `WUNTRACED` makes the wait return for a stopped child as well. One that ended instead has now
  // been reaped, so its pid is forgotten.
  checked(::waitpid(pid_, &wait_status, WUNTRACED), "waitpid");
  if (!WIFSTOPPED(wait_status)) pid_ = 0;
  return pid_ != 0;
}

// Call it only while `pid` is not 0, since `waitpid` takes 0 to mean any child of the process
// group.
int ChildProcess::wait() {
  int wait_status = 0;
  checked(::waitpid(std::exchange(pid_, 0), &wait_status, 0), "waitpid");
  return status_of(wait_status);
}

void ChildProcess::send(int signal) const {
  // Signalling pid 0 would reach the whole process group, the test itself included.
  if (pid_ != 0) ::kill(pid_, signal);
}

void ChildProcess::kill() {
  if (pid_ == 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(std::exchange(pid_, 0), nullptr, 0);
}

// The child never closes its handle, so share mode and lock last until it is killed. The name also
// goes to the host's `stat`, and so must be spelt as the host has it.
HeldFile::HeldFile(const std::string& name, Hold how)
    : name_(name), holder_([&] {
        const dos::Result<int> handle = dos::open(name, how.mode);
        if (!handle) return static_cast<int>(handle.error());
        const dos::Error locked =
            how.locked_bytes > 0 ? dos::lock(*handle, 0, how.locked_bytes) : dos::kOk;
        if (locked != dos::kOk) return static_cast<int>(locked);
        ChildProcess::hold();
      }) {
  if (!holder_.wait_until_holding()) throw std::runtime_error("cannot hold " + name);
  struct stat status {};
  checked(::stat(name.c_str(), &status), "stat");
  device_ = status.st_dev;
  inode_ = status.st_ino;
}

bool HeldFile::kept_its_name() const {
  struct stat status {};
  // Device and inode tell the held file from a new one under its name. The inode cannot be reused
  // while the child has the file open.
  return ::stat(name_.c_str(), &status) == 0 && status.st_dev == device_ && status.st_ino == inode_;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  // Ignored, the signal no longer ends the process, and the write fails with an error instead.
  std::signal(SIGXFSZ, SIG_IGN);
  checked(::getrlimit(RLIMIT_FSIZE, &previous_), "getrlimit");
  // Only the soft limit is lowered, because an unprivileged process could not raise the hard one
  // again in the destructor.
  const rlimit limit{bytes, previous_.rlim_max};
  checked(::setrlimit(RLIMIT_FSIZE, &limit), "setrlimit");
}

}  // namespace velmora::test
