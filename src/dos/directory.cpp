#include "dos/directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "dos/device.h"
#include "dos/listing.h"
#include "dos/name.h"
#include "dos/resolve.h"
#include "dos/share.h"

namespace velmora::dos {
namespace {

constexpr mode_t kNewDirectoryMode = 0777;

void add_if_wanted(TransferArea& area, unsigned mask, std::string name, const struct stat& status) {
  DirEntry entry{.name = std::move(name), .attribute = kAttrDirectory, .written = status.st_mtime};
  if (!S_ISDIR(status.st_mode)) {
    entry.attribute = kAttrArchive;
    entry.size = static_cast<std::uint32_t>(
        std::min<off_t>(status.st_size, std::numeric_limits<std::uint32_t>::max()));
  }
  if (is_read_only(status)) entry.attribute |= kAttrReadOnly;
  if (entry.name.starts_with('.') && entry.name != ".") entry.attribute |= kAttrHidden;
  const unsigned needs_asking = entry.attribute & (kAttrHidden | kAttrDirectory);
  if ((needs_asking & ~mask) == 0) area.matches.push_back(std::move(entry));
}

/// The first eight bytes of a name's lower-case form as one number, which orders names as
/// `compare_nocase` does as far as it reaches. A directory's names mostly differ in those, so that
/// a sort compares few texts.
std::uint64_t head_of(std::string_view name) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < sizeof head; ++i) {
    head = head << 8U | (i < name.size() ? static_cast<unsigned char>(to_lower(name[i])) : 0U);
  }
  return head;
}

/// In the order of their lower-case forms, and of spellings after that, so that a search finds
/// the same files in the same order from run to run.
void sort_names(std::vector<std::string>& names) {
  struct Key {
    std::uint64_t head;
    std::uint32_t index;
  };
  std::vector<Key> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) {
    keys.push_back({head_of(name), static_cast<std::uint32_t>(keys.size())});
  }
  std::ranges::sort(keys, [&](const Key& a, const Key& b) {
    if (a.head != b.head) return a.head < b.head;
    const int by_case = compare_nocase(names[a.index], names[b.index]);
    return by_case != 0 ? by_case < 0 : names[a.index] < names[b.index];
  });
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (const Key& key : keys) sorted.push_back(std::move(names[key.index]));
  names = std::move(sorted);
}

Error add_named(TransferArea& area, unsigned mask, std::string_view name) {
  const Result<Place> place = resolve(name);
  // A device is no entry of a directory, and hides any file of its name.
  const bool is_entry = place && place->status && device_named(name) == Device::kNone;
  if (is_entry) add_if_wanted(area, mask, place->leaf, *place->status);
  return place.error();
}

Error add_entries(TransferArea& area, unsigned mask, const std::string& directory,
                  std::vector<std::string>& names) {
  area.matches.reserve(names.size());
  // Asked through a descriptor, the host need not walk the whole path again for each of them.
  const int descriptor = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return last_host_error();
  Error error = kOk;
  for (std::string& name : names) {
    struct stat status {};
    if (::fstatat(descriptor, name.c_str(), &status, 0) == 0) {
      add_if_wanted(area, mask, std::move(name), status);
    } else if (errno != ENOENT && errno != ELOOP) {  // deleted meanwhile, or a broken link
      error = last_host_error();
    }
  }
  ::close(descriptor);
  return error;
}

Error add_matches(TransferArea& area, unsigned mask, std::string_view directory,
                  std::string_view pattern) {
  const Result<Place> place = resolve(std::string(directory) + '.');
  if (!place) return place.error();
  Result<std::vector<std::string>> names = scan_directory(place->directory);
  if (!names) return names.error();
  // A device hides a file of its name from a pattern too, or a program that compiles every match
  // would read the keyboard for CON.QSF.
  std::erase_if(*names, [&](const std::string& name) {
    return !matches_pattern(pattern, name) || device_named(name) != Device::kNone;
  });
  sort_names(*names);
  return add_entries(area, mask, place->directory, *names);
}

Result<Place> resolve_existing(std::string_view name) {
  Result<Place> place = resolve(name);
  if (place && !place->status) return kFileNotFound;
  return place;
}

Result<Place> resolve_unused(std::string_view name) {
  Result<Place> place = resolve(name);
  if (place && place->status) return kAccessDenied;
  if (place && !can_be_made(place->leaf)) return kPathNotFound;
  return place;
}

/// The outcome of a host call that makes a name. DOS calls a name that is taken "access denied".
Error outcome_of(int host_result) {
  if (host_result == 0) return kOk;
  return errno == EEXIST ? kAccessDenied : last_host_error();
}

}  // namespace

Error find_first(TransferArea& area, unsigned mask, std::string_view pattern) {
  area = {};
  const std::size_t split = leaf_start(pattern);
  const std::string_view leaf = pattern.substr(split);
  const Error error = has_wildcard(leaf) ? add_matches(area, mask, pattern.substr(0, split), leaf)
                                         : add_named(area, mask, pattern);
  return error == kOk && area.matches.empty() ? kNoMoreFiles : error;
}

Error find_next(TransferArea& area) {
  if (area.position + 1 >= area.matches.size()) return kNoMoreFiles;
  ++area.position;
  return kOk;
}

Error make_directory(std::string_view name) {
  while (name.size() > 1 && is_separator(name.back())) name.remove_suffix(1);
  if (device_named(name) != Device::kNone) return kAccessDenied;
  const Result<Place> place = resolve_unused(name);
  if (!place) return place.error();
  const Error error = outcome_of(::mkdir(place->path().c_str(), kNewDirectoryMode));
  if (error == kOk) note_own_change(place->directory);
  return error;
}

Error remove_file(std::string_view name) {
  if (device_named(name) != Device::kNone) return kAccessDenied;
  const Result<Place> place = resolve_existing(name);
  if (!place) return place.error();
  if (!S_ISREG(place->status->st_mode) || is_read_only(*place->status)) return kAccessDenied;
  const SoleAccess access(place->path());
  if (!access.granted()) return kAccessDenied;
  const bool was_current = listing_is_current(place->directory);
  if (::unlink(place->path().c_str()) != 0) return last_host_error();
  if (was_current) note_own_change(place->directory);
  return kOk;
}

Error rename_file(std::string_view from, std::string_view to) {
  if (device_named(from) != Device::kNone || device_named(to) != Device::kNone) {
    return kAccessDenied;
  }
  const Result<Place> source = resolve_existing(from);
  if (!source) return source.error();
  const Result<Place> target = resolve_unused(to);
  if (!target) return target.error();
  const std::string old_path = source->path();
  const std::string new_path = target->path();
  const SoleAccess access(old_path);
  if (!access.granted()) return kAccessDenied;
  int result =
      ::renameat2(AT_FDCWD, old_path.c_str(), AT_FDCWD, new_path.c_str(), RENAME_NOREPLACE);
  // Network file systems do not know the flag; there the test above has to do.
  if (result != 0 && errno == EINVAL) result = std::rename(old_path.c_str(), new_path.c_str());
  return outcome_of(result);
}

std::optional<FileIdentity> identity_of(std::string_view name) {
  const Result<Place> place = resolve_existing(name);
  if (!place || device_named(name) != Device::kNone) return std::nullopt;
  return FileIdentity{place->status->st_dev, place->status->st_ino};
}

}  // namespace velmora::dos
