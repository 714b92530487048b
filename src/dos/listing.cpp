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

using Clock = std::chrono::system_clock;

// A change that falls in the same tick of the file system's clock as the one before leaves the
// directory's time as it was. So a listing of a directory that changed lately is doubtful, and is
// believed only for a multiple of the time that it took to make (a small one not at all). That
// keeps scanning to a fixed share of a run, however large the directory.
constexpr std::chrono::seconds kCoarsestTick{2};
constexpr int kDoubtfulLifetimeInScans = 100;
constexpr std::size_t kSmallDirectory = 32;

/// Tells one state of a directory from another.
struct Version {
  ino_t inode = 0;
  Clock::time_point changed;

  bool operator==(const Version&) const = default;
};

struct Listing {
  Version version;
  bool doubtful = false;
  Clock::time_point doubt_expires;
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
  return Version{status.st_ino, Clock::time_point(changed)};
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
  const Clock::time_point start = Clock::now();
  const Result<Version> version = version_of(directory);
  if (!version) return version.error();
  Listing listing{.version = *version, .doubtful = start - version->changed < kCoarsestTick};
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
    listing.doubt_expires = start + (Clock::now() - start) * kDoubtfulLifetimeInScans;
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
  if (listing.doubtful && Clock::now() >= listing.doubt_expires) return false;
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
