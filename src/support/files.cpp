#include "support/files.h"

#include <cerrno>
#include <utility>

#include "dos/clock.h"
#include "dos/file.h"
#include "dos/name.h"
#include "support/dsearch.h"
#include "support/file.h"
#include "support/strings.h"

namespace velmora {
namespace {

constexpr std::size_t kCopyBufferSize = 16384;

bool copy_content(File& source, File& target) {
  std::vector<std::byte> buffer(kCopyBufferSize);
  for (;;) {
    const i64 count = fio_read(source.handle(), buffer);
    if (count <= 0) return count == 0;
    if (!target.write_all(ConstBytes(buffer).first(static_cast<std::size_t>(count)))) return false;
  }
}

/// The files of `file_open_fresh` that are open so far.
struct FreshSet {
  std::vector<std::pair<const FreshFile*, int>> existing;  ///< with their handles, to be emptied
  std::vector<const FreshFile*> made;

  FreshFailure fail(const FreshFile& file, bool emptying) const {
    for (const auto& [opened, handle] : existing) opened->close();
    for (const FreshFile* opened : made) {
      opened->close();
      file_remove(opened->name);
    }
    return {.file = &file, .emptying = emptying};
  }
};

}  // namespace

bool file_exists(std::string_view name) { return dsearch_first_files(name) != nullptr; }

u32 file_size(std::string_view name) {
  const std::unique_ptr<DirSearch> search = dsearch_first_files(name);
  return search ? search->size : kNoSuchFile;
}

bool file_is_same(std::string_view a, std::string_view b) {
  const std::optional<dos::FileIdentity> identity = dos::identity_of(a);
  return identity && identity == dos::identity_of(b);
}

int file_copy(std::string_view source_name, std::string_view target_name) {
  File source(source_name, kOpenReadOnly | kOpenBinary);
  if (!source) return -1;
  if (file_is_same(source_name, target_name)) return fio_status(dos::kAccessDenied);
  File target(target_name, kOpenWriteOnly | kOpenCreate | kOpenTruncate | kOpenBinary,
              kShareDenyWrite);
  if (!target || !copy_content(source, target)) return -1;
  if (DosStamp stamp; file_get_stamp(source.handle(), stamp) == 0) {
    file_set_stamp(target.handle(), stamp);
  }
  return target.close() ? 0 : -1;
}

int file_remove(std::string_view name) { return fio_status(dos::remove_file(name)); }

int file_rename(std::string_view from, std::string_view to) {
  return fio_status(dos::rename_file(from, to));
}

int file_get_stamp(int handle, DosStamp& stamp) {
  const dos::Result<std::time_t> written = dos::get_file_time(handle);
  if (written) stamp = date_moment_stamp(*written);
  return written.error();
}

int file_set_stamp(int handle, DosStamp stamp) {
  std::tm time{};
  return dos::set_file_time(handle, dos::moment_of(date_stamp_to_tm(stamp, time)));
}

int file_set_length(int handle, i64 length) {
  const i64 position = fio_tell(handle);
  if (position < 0 || fio_lseek(handle, length, kSeekStart) < 0) return -1;
  const bool set = fio_write(handle, {}) == 0;
  return fio_lseek(handle, position, kSeekStart) >= 0 && set ? 0 : -1;
}

FreshFile file_fresh(File& file, std::string_view name, unsigned flags, unsigned share,
                     Format<std::string_view> open_error) {
  return {.name = name,
          .open_error = open_error,
          .open =
              [&file, name, flags, share](bool create) {
                file = File(name, create ? flags | kOpenCreate | kOpenExclusive : flags, share);
                return file.handle();
              },
          .close = [&file] { file.close(); }};
}

FreshFailure file_open_fresh(std::span<const FreshFile> files) {
  FreshSet set;
  std::vector<const FreshFile*> missing;
  for (const FreshFile& file : files) {
    if (const int handle = file.open(false); handle >= 0) {
      set.existing.emplace_back(&file, handle);
    } else if (errno == dos::kFileNotFound) {
      missing.push_back(&file);
    } else {
      return set.fail(file, false);
    }
  }
  for (const FreshFile* file : missing) {
    if (file->open(true) >= 0) {
      set.made.push_back(file);
      continue;
    }
    // Made by another process since it was found missing: it is not this run's to remove.
    const int handle = errno == dos::kFileExists ? file->open(false) : -1;
    if (handle < 0) return set.fail(*file, false);
    set.existing.emplace_back(file, handle);
  }
  for (const auto& [file, handle] : set.existing) {
    if (file_set_length(handle, 0) != 0) return set.fail(*file, true);
  }
  return {};
}

bool dir_exists(std::string_view path) {
  path = str_trim_end(path, dos::kSeparators);
  if (path.empty() || (path.size() == 2 && dos::has_drive(path))) return true;
  const std::unique_ptr<DirSearch> search =
      dsearch_first(path, dos::kAttrReadOnly | dos::kAttrHidden | dos::kAttrDirectory);
  return search && (search->attribute & dos::kAttrDirectory) != 0;
}

int dir_make(std::string_view path) { return fio_status(dos::make_directory(path)); }

int dir_make_path(std::string_view path) {
  const std::string_view whole = str_trim_end(path, dos::kSeparators);
  for (std::size_t at = 0; at < whole.size(); ++at) {
    const std::string_view parent = whole.substr(0, at);
    if (dos::is_separator(whole[at]) && !dir_exists(parent) && dir_make(parent) != 0) return -1;
  }
  return dir_make(path);
}

bool IncludeChain::enter(std::string_view name) {
  const std::optional<dos::FileIdentity> identity = dos::identity_of(name);
  if (identity && std::ranges::find(files_, identity) != files_.end()) return false;
  files_.push_back(identity);
  return true;
}

}  // namespace velmora
