// The calls that change a file, each passed on to the C library and counted. Linked into a test,
// these definitions stand in for the library's for the whole executable; built as a module, they do
// so for a program that preloads it, armed by the variable WRITE_TRAP ("8 9": the 8th write,
// SIGKILL) and, with WRITE_TRAP_COUNT naming a file, leaving there the number of writes made. A
// test also has the releases of region locks counted, through `fcntl`.

#include "harness/write_trap.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace velmora::test {
namespace {

int trap_at = 0;
int trap_signal = 0;
int fail_at = 0;
int fail_error = 0;
bool fail_for_good = false;
int counted = 0;
int unlock_trap_at = 0;
int unlock_trap_signal = 0;
int unlocks_counted = 0;

void count_one() {
  if (++counted == trap_at) std::raise(trap_signal);
}

/// Counts a write that is to fail, and sets its error.
bool fails_now() {
  const int at = counted + 1;
  if (fail_at == 0 || (at != fail_at && !(fail_for_good && at > fail_at))) return false;
  counted = at;
  errno = fail_error;
  return true;
}

template <class Function>
Function* next(const char* name) {
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

bool is_file(int descriptor) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

/// Calls the library's own function of that name, and counts the call once it has returned.
#define VELMORA_PASS_ON(name, ...)                         \
  static auto* const real = next<decltype(::name)>(#name); \
  if (fails_now()) return -1;                              \
  const auto result = real(__VA_ARGS__);                   \
  count_one();                                             \
  return result

}  // namespace

void arm_write_trap(int at, int signal) {
  trap_at = at;
  trap_signal = signal;
  fail_at = 0;
  counted = 0;
}

void arm_write_failure(int at, int error, bool for_good) {
  trap_at = 0;
  fail_at = at;
  fail_error = error;
  fail_for_good = for_good;
  counted = 0;
}

int writes_counted() { return counted; }

void arm_unlock_trap(int at, int signal) {
  unlock_trap_at = at;
  unlock_trap_signal = signal;
  unlocks_counted = 0;
}

/// Counts a region lock that a successful call has released.
void count_unlock(int command, const void* argument) {
  if (unlock_trap_at == 0 || command != F_OFD_SETLK ||
      static_cast<const struct flock*>(argument)->l_type != F_UNLCK) {
    return;
  }
  if (++unlocks_counted == unlock_trap_at) std::raise(unlock_trap_signal);
}

}  // namespace velmora::test

using velmora::test::count_one;
using velmora::test::fails_now;
using velmora::test::next;

extern "C" {

ssize_t write(int descriptor, const void* bytes, size_t size) {
  static auto* const real = next<decltype(::write)>("write");
  if (!velmora::test::is_file(descriptor)) return real(descriptor, bytes, size);
  if (velmora::test::fails_now()) return -1;
  const ssize_t result = real(descriptor, bytes, size);
  count_one();
  return result;
}

ssize_t pwrite(int descriptor, const void* bytes, size_t size, off_t offset) {
  VELMORA_PASS_ON(pwrite, descriptor, bytes, size, offset);
}
ssize_t pwrite64(int descriptor, const void* bytes, size_t size, off64_t offset) {
  VELMORA_PASS_ON(pwrite64, descriptor, bytes, size, offset);
}
int ftruncate(int descriptor, off_t length) noexcept {
  VELMORA_PASS_ON(ftruncate, descriptor, length);
}
int ftruncate64(int descriptor, off64_t length) noexcept {
  VELMORA_PASS_ON(ftruncate64, descriptor, length);
}
int unlink(const char* path) noexcept { VELMORA_PASS_ON(unlink, path); }
int unlinkat(int directory, const char* path, int flags) noexcept {
  VELMORA_PASS_ON(unlinkat, directory, path, flags);
}
int rename(const char* from, const char* to) noexcept { VELMORA_PASS_ON(rename, from, to); }
int renameat(int from_directory, const char* from, int to_directory, const char* to) noexcept {
  VELMORA_PASS_ON(renameat, from_directory, from, to_directory, to);
}
int renameat2(int from_directory, const char* from, int to_directory, const char* to,
              unsigned flags) noexcept {
  VELMORA_PASS_ON(renameat2, from_directory, from, to_directory, to, flags);
}

}  // extern "C"

#ifndef VELMORA_WRITE_TRAP_MODULE_BUILD
extern "C" int fcntl(int descriptor, int command, ...) {
  static auto* const real = next<int(int, int, ...)>("fcntl");
  // Every command takes one argument or none; the library reads only what the command takes.
  std::va_list arguments;
  va_start(arguments, command);
  void* const argument = va_arg(arguments, void*);
  va_end(arguments);
  const int result = real(descriptor, command, argument);
  if (result != -1) velmora::test::count_unlock(command, argument);
  return result;
}
#endif

#ifdef VELMORA_WRITE_TRAP_MODULE_BUILD
namespace {

/// Arms the trap from the environment before the program begins, and reports the count at its end.
struct FromEnvironment {
  FromEnvironment() {
    if (const char* trap = std::getenv("WRITE_TRAP")) {
      int at = 0;
      int signal = 0;
      if (std::sscanf(trap, "%d %d", &at, &signal) == 2) velmora::test::arm_write_trap(at, signal);
    }
  }
  ~FromEnvironment() {
    const char* count_file = std::getenv("WRITE_TRAP_COUNT");
    if (count_file == nullptr) return;
    if (std::FILE* file = std::fopen(count_file, "w")) {
      std::fprintf(file, "%d\n", velmora::test::writes_counted());
      std::fclose(file);
    }
  }
} from_environment;

}  // namespace
#endif
