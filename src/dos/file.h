// The file-handle services, with the share modes and region locks of SHARE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string_view>

#include "dos/error.h"

namespace velmora::dos {

/// What a handle does with its file, or denies to every other handle.
enum class Access : std::uint8_t { kNone, kRead, kWrite, kReadWrite };

constexpr bool reads(Access access) {
  return access == Access::kRead || access == Access::kReadWrite;
}
constexpr bool writes(Access access) {
  return access == Access::kWrite || access == Access::kReadWrite;
}

/// Compatibility mode and "deny none" are alike here: neither denies anything.
struct OpenMode {
  Access access = Access::kReadWrite;
  Access deny = Access::kNone;
};

enum class Origin : std::uint8_t { kStart, kCurrent, kEnd };

/// How to make a file that is missing. It is made in lower case, and has its mode from the start,
/// so no other process can slip in between the creation and the open.
struct Creation {
  OpenMode mode;
  bool read_only = false;
  bool exclusive = false;  ///< "file exists" when the name is taken, under any spelling
};

/// Opens a file, or creates it if it is missing and told how. A refused open leaves the file as it
/// was. A device name opens the device (see dos/device.h) and never a file: NUL and CON open,
/// the others are a "general failure", as a device that does not answer is to DOS.
Result<int> open(std::string_view name, OpenMode mode, std::optional<Creation> creation = {});

/// The handle is gone whatever the result; an error means that written bytes may have been lost.
Error close(int handle);

/// Fewer bytes than asked means the end of the file. A transfer that touches a byte locked by
/// another handle is a "lock violation".
Result<std::size_t> read(int handle, std::span<std::byte> buffer);

/// Fewer bytes than given means a full disk. No bytes at all sets the file's length to the current
/// position.
Result<std::size_t> write(int handle, std::span<const std::byte> bytes);

/// Moves the position, which may pass the end of the file but stays within 32 bits.
Result<std::uint32_t> seek(int handle, std::int64_t offset, Origin origin);

/// Returns once everything written has reached the disk.
Error commit(int handle);

/// Another handle for the same open file: position, share mode and locks are common to both.
Result<int> duplicate(int handle);
Error force_duplicate(int handle, int new_handle);

/// One attempt at an exclusive lock. It lasts until `unlock` of just the same region, the last
/// close, or the death of the process.
Error lock(int handle, std::uint32_t offset, std::uint32_t length);
Error unlock(int handle, std::uint32_t offset, std::uint32_t length);

Result<std::time_t> get_file_time(int handle);
Error set_file_time(int handle, std::time_t written);

/// True for anything but an ordinary file: NUL, CON, a terminal, a pipe.
bool is_device(int handle);

/// SHARE counts as loaded. Without it nothing is denied, and locking is an "invalid function".
bool share_loaded();
void set_share_loaded(bool loaded);

}  // namespace velmora::dos
