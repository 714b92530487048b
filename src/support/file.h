// An owned handle of the file layer, with transfers that are all or nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "support/fio.h"

namespace velmora {

/// Closes its handle when it goes. Code that has written calls `close` itself, to learn the
/// result. After a failure `errno` holds the DOS code, or 0 when a read only met the file's end.
class File {
 public:
  File() = default;
  /// Takes over a handle; -1 gives a file that is not open.
  explicit File(int handle) : handle_(handle) {}
  /// Opens with `fio_sopen`.
  File(std::string_view name, unsigned flags, unsigned share = kShareDenyNone)
      : handle_(fio_sopen(name, flags, share)) {}

  File(File&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
  File& operator=(File&& other) noexcept;
  ~File() { close(); }

  explicit operator bool() const { return handle_ >= 0; }
  int handle() const { return handle_; }

  /// False when the file was not open, or written bytes may have been lost.
  bool close();

  [[nodiscard]] bool read_exact(MutableBytes buffer);
  /// Writing no bytes succeeds and does nothing.
  [[nodiscard]] bool write_all(ConstBytes bytes);
  [[nodiscard]] bool seek(i64 offset);
  [[nodiscard]] bool read_at(i64 offset, MutableBytes buffer);
  [[nodiscard]] bool write_at(i64 offset, ConstBytes bytes);

  /// Everything from the position to the end.
  std::optional<std::string> read_rest();

  /// The length, or -1. The position is left at the end.
  i64 seek_end();

  /// Returns once everything written has reached the disk.
  [[nodiscard]] bool commit();

  /// One attempt at a region lock, and its release. Both need SHARE (`sys_share_loaded`).
  [[nodiscard]] bool lock(u32 offset, u32 length);
  bool unlock(u32 offset, u32 length);

 private:
  int handle_ = -1;
};

}  // namespace velmora
