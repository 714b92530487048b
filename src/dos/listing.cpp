#include "dos/listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "dos/ascii.h"

namespace velmora::dos {
namespace {

// When a remembered listing is believed. A spelling that it gives is tried on the disk before use,
// so what must hold is only its word that a name has no other spelling. That rests on the
// directory's change time, which the host sets whenever any process makes, removes or renames an
// entry in it: while the time is what it was when the listing was read, nothing has changed.
//
// The clock of that time ticks coarsely, though: every 2 s on FAT, every few milliseconds on the
// host's own file systems; and a change in the same tick as the one before may leave the time as
// it was. So a listing is sure only when the directory had been still for the coarsest tick when
// the listing was read. Any other is doubtful, and so is one after a change of our own, whose new
// time we take as the listing's (`note_own_change`): another process may have changed the
// directory just then too. A doubtful listing is believed for 100 times what it took to read, and
// then read again: a directory that is always busy costs about 1% of the run in reading, however
// large it is, and a change that a listing missed is seen within that time. A directory of up to
// 32 names costs so little to read that a doubtful listing of it is never believed.
//
// This takes the file system's clock to be this machine's.
constexpr std::chrono::seconds kCoarsestTick{2};
constexpr int kDoubtfulLifetimeInScans = 100;
constexpr std::size_t kSmallDirectory = 32;

/// A change time, as the host gives it.
using Stamp = std::chrono::system_clock::time_point;
/// How long a doubtful listing lasts is measured on a clock that nobody sets.
using Timer = std::chrono::steady_clock;

/// Tells one state of a directory from another.
struct Version {
  ino_t inode = 0;
  Stamp changed;

  bool operator==(const Version&) const = default;
};

struct Listing {
  Version version;
  bool doubtful = false;
  /// How long the listing may be believed in doubt: 100 readings' time after it was read; for a
  /// small directory, not at all.
  Timer::time_point doubt_expires;
  /// By lower-case name. Names that are in lower case themselves are left out.
  std::unordered_map<std::string, std::string> spellings;
  std::unordered_set<std::string> ordinary_files;
};

std::unordered_map<std::string, Listing> listings;

Result<Version> version_of(const std::string& directory) {
  struct stat status {};
  if (::stat(directory.c_str(), &status) != 0) return last_host_error();
  const auto changed = std::chrono::seconds(status.st_ctim.tv_sec) +
                       std::chrono::nanoseconds(status.st_ctim.tv_nsec);
  return Version{status.st_ino, Stamp(changed)};
}

struct CloseDirectory {
  void operator()(DIR* stream) const { ::closedir(stream); }
};

Result<std::vector<std::string>> read_names(const std::string& directory, Listing& listing) {
  const std::unique_ptr<DIR, CloseDirectory> stream(::opendir(directory.c_str()));
  if (!stream) return last_host_error();
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(stream.get());
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    if (entry->d_type == DT_REG) listing.ordinary_files.emplace(name);
  }
  if (errno != 0) return last_host_error();
  return names;
}

}  // namespace

Result<std::vector<std::string>> scan_directory(const std::string& directory) {
  const Timer::time_point start = Timer::now();
  const Stamp stamp_at_start = std::chrono::system_clock::now();
  const Result<Version> version = version_of(directory);
  if (!version) return version.error();
  Listing listing{.version = *version,
                  .doubtful = stamp_at_start - version->changed < kCoarsestTick};
  Result<std::vector<std::string>> names = read_names(directory, listing);
  if (!names) return names;

  for (const std::string& name : *names) {
    if (!std::ranges::any_of(name, is_upper)) continue;
    // Of several spellings the first in sorted order wins, so that runs repeat.
    std::string& spelling = listing.spellings[to_lower(name)];
    if (spelling.empty() || name < spelling) spelling = name;
  }
  // A name in lower case is found without a listing, so it must win with one too.
  for (const std::string& name : *names) listing.spellings.erase(name);
  if (names->size() > kSmallDirectory) {
    listing.doubt_expires = start + (Timer::now() - start) * kDoubtfulLifetimeInScans;
  }
  listings[directory] = std::move(listing);
  return names;
}

std::string remembered_spelling(const std::string& directory, const std::string& lower_name) {
  const auto listing = listings.find(directory);
  if (listing == listings.end()) return {};
  const auto spelling = listing->second.spellings.find(lower_name);
  return spelling != listing->second.spellings.end() ? spelling->second : std::string();
}

bool was_ordinary_file(const std::string& directory, const std::string& name) {
  const auto listing = listings.find(directory);
  return listing != listings.end() && listing->second.ordinary_files.contains(name);
}

Result<std::string> current_spelling(const std::string& directory, const std::string& lower_name) {
  if (!listing_is_current(directory)) {
    if (const auto names = scan_directory(directory); !names) return names.error();
  }
  return remembered_spelling(directory, lower_name);
}

bool listing_is_current(const std::string& directory) {
  const auto found = listings.find(directory);
  if (found == listings.end()) return false;
  const Listing& listing = found->second;
  if (listing.doubtful && Timer::now() >= listing.doubt_expires) return false;
  const Result<Version> version = version_of(directory);
  return version && *version == listing.version;
}

void note_own_change(const std::string& directory) {
  const auto found = listings.find(directory);
  const Result<Version> version = version_of(directory);
  if (found == listings.end() || !version) return;
  found->second.version = *version;
  found->second.doubtful = true;
}

}  // namespace velmora::dos
