// Whole files and directories. Where a result is 0 or -1, a failure leaves the DOS code in `errno`.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dos/directory.h"
#include "support/date.h"
#include "support/file.h"
#include "support/format.h"

namespace velmora {

inline constexpr u32 kNoSuchFile = 0xFFFFFFFF;

/// True when a search for ordinary files finds the name, which may hold wildcards.
bool file_exists(std::string_view name);

/// The size of the first such file, or `kNoSuchFile`.
u32 file_size(std::string_view name);

/// True when both names lead to one existing file, whatever their case, path or links.
bool file_is_same(std::string_view a, std::string_view b);

/// Copies a file with its date and time; 0 or -1. A file is never copied onto itself. A copy that
/// fails on the way leaves the part that was written.
int file_copy(std::string_view source_name, std::string_view target_name);

/// 0 or -1.
int file_remove(std::string_view name);

/// 0 or -1. An existing file is never replaced.
int file_rename(std::string_view from, std::string_view to);

/// The time of the last write; 0 or the DOS error code.
int file_get_stamp(int handle, DosStamp& stamp);
int file_set_stamp(int handle, DosStamp stamp);

/// Cuts or extends a file and keeps its position; 0 or -1.
int file_set_length(int handle, i64 length);

/// One of several files that are written anew together.
struct FreshFile {
  std::string_view name;
  Format<std::string_view> open_error;  ///< what the caller reports when the file cannot be opened
  /// Opens the file, without emptying it, and returns its handle; or -1, with the DOS code in
  /// `errno`. With `create` it makes the file, and fails with `kFileExists` if the file is there.
  std::function<int(bool create)> open;
  /// Closes what `open` opened.
  std::function<void()> close;
};

/// The `FreshFile` for a `File` that the caller owns, opened with the flags and share mode.
FreshFile file_fresh(File& file, std::string_view name, unsigned flags, unsigned share,
                     Format<std::string_view> open_error);

/// What `file_open_fresh` could not do.
struct FreshFailure {
  const FreshFile* file = nullptr;  ///< none when every file is open and empty
  bool emptying = false;            ///< the file opened, but could not be emptied
};

/// Opens the files and empties them, so that one that cannot be opened leaves all of them as they
/// were: those that exist are opened first, the missing ones are made after them, and none is
/// emptied before every one is open. After a failure every file is closed again, and those that it
/// made are removed, unless another process has opened one of them in the meantime.
FreshFailure file_open_fresh(std::span<const FreshFile> files);

/// The empty path and the root of any drive count as existing.
bool dir_exists(std::string_view path);

/// Makes one directory; 0 or -1.
int dir_make(std::string_view path);

/// Makes every missing directory along the path; 0, or -1, also when the last one was there.
int dir_make_path(std::string_view path);

/// The sources that are being read, one inside the other: catches a file that includes itself.
class IncludeChain {
 public:
  /// False, and nothing is entered, when the file is being read already.
  [[nodiscard]] bool enter(std::string_view name);
  void leave() { files_.pop_back(); }

 private:
  std::vector<std::optional<dos::FileIdentity>> files_;
};

}  // namespace velmora
