#include "dos/resolve.h"

#include <optional>
#include <unordered_map>
#include <vector>

#include "dos/drive.h"
#include "dos/listing.h"
#include "dos/name.h"

// Three things are remembered, so that a name costs no more system calls than it must. Each is
// checked before it is relied on:
// - `walked`: the host directory that a way leads to. A name is looked for there, and a way that
//   leads nowhere now is walked again.
// - `recent`: how the directory part of a name is written as a way, for `listed_file`. Believed
//   while the drive that it names maps where it did.
// - the listings of listing.cpp: how the names in a directory are spelt. A spelling is tried before
//   use; that a name has no other spelling is believed as that file says.

namespace velmora::dos {
namespace {

/// The way to a directory: a host directory that ends in '/', and the steps from there.
struct Route {
  std::string start;
  std::vector<std::string_view> steps;
  char drive = '\0';  ///< whose mapping the start is, if any
  /// As for "C:dir" and "\dir": the way hangs on which drive is current.
  bool by_current_drive = false;
};

Result<Route> route_to(std::string_view directory) {
  if (is_network_name(directory)) return kPathNotFound;
  if (is_host_path(directory)) return Route{"/", components(directory)};

  const std::string_view path = directory.substr(has_drive(directory) ? 2 : 0);
  const bool from_root = !path.empty() && is_separator(path.front());
  const char drive = has_drive(directory) ? to_upper(directory.front()) : '\0';
  if (!from_root && (drive == '\0' || drive == current_drive())) {
    // Not by its full path: under `su` the directories above may be closed to us.
    return Route{"./", components(path), '\0', drive != '\0'};
  }
  const char mapped = drive != '\0' ? drive : current_drive();
  const std::optional<std::string> root = drive_root(mapped);
  if (!root) return kPathNotFound;
  return Route{*root + '/', components_from_root(path), mapped, drive == '\0' || !from_root};
}

/// Settles the place on a spelling, if something has it.
bool try_spelling(Place& place, std::string_view spelling) {
  if (spelling.empty()) return false;
  place.leaf = spelling;
  struct stat status {};
  if (::stat(place.path().c_str(), &status) != 0) return false;
  place.status = status;
  return true;
}

Result<Place> find_in(const std::string& directory, std::string_view name) {
  Place place{.directory = directory};
  if (try_spelling(place, name)) return place;

  // "README." is how DOS says that a name has no extension.
  if (name.ends_with('.') && name.find_first_not_of('.') != std::string_view::npos) {
    name.remove_suffix(1);
    if (try_spelling(place, name)) return place;
  }

  // Nearly every name is all in one case. Asking for those outright spares a scan, and never
  // misses a file that a node has only just made.
  const std::string lower = to_lower(name);
  const std::string upper = to_upper(name);
  if (try_spelling(place, remembered_spelling(directory, lower))) return place;
  if (lower != name && try_spelling(place, lower)) return place;
  if (upper != name && try_spelling(place, upper)) return place;

  const Result<std::string> spelling = current_spelling(directory, lower);
  if (!spelling) return spelling.error() == kFileNotFound ? kPathNotFound : spelling.error();
  if (!try_spelling(place, *spelling)) place.leaf = lower;
  return place;
}

Result<std::string> walk(const Route& route) {
  std::string directory = route.start;
  for (const std::string_view step : route.steps) {
    const Result<Place> place = find_in(directory, step);
    if (!place) return place.error();
    if (!place->is_directory()) return kPathNotFound;
    directory = place->path() + '/';
  }
  return directory;
}

/// The way to a directory, written as one host path.
std::string as_written(const Route& route) {
  std::string directory = route.start;
  for (const std::string_view step : route.steps) directory.append(step).push_back('/');
  return directory;
}

/// A name taken apart.
struct Target {
  Route route;
  std::string directory_as_written;
  std::string_view leaf;
};

Result<Target> target_of(std::string_view name) {
  // The host would stop reading at a NUL, and so reach some other file.
  if (name.empty() || name.find('\0') != std::string_view::npos) return kPathNotFound;
  std::size_t split = leaf_start(name);
  if (name.substr(split) == "..") split = name.size();
  Result<Route> route = route_to(name.substr(0, split));
  if (!route) return route.error();

  std::string directory = as_written(*route);
  return Target{std::move(*route), std::move(directory),
                split < name.size() ? name.substr(split) : "."};
}

/// Host directories by the way that they were written. Programs come back to the same few, so a
/// route is walked only once, and again if its directory has gone.
std::unordered_map<std::string, std::string> walked;

/// The directory part of the name that `listed_file` was last asked about, and its way written as
/// one host path: a program opens what a search found one file after another. Not kept for a part
/// whose way hangs on which drive is current, and believed only while its drive (if it names one)
/// maps where it did.
struct RecentDirectory {
  std::string written;
  char drive = '\0';
  std::optional<std::string> root;
  std::string as_written;
};

std::optional<RecentDirectory> recent;

/// The way to the directory part of a name, written as one host path; empty for a part that
/// leads nowhere.
std::string as_written_of(std::string_view written) {
  if (recent && written == recent->written &&
      (recent->drive == '\0' || drive_root(recent->drive) == recent->root)) {
    return recent->as_written;
  }
  const Result<Route> route = route_to(written);
  if (!route) return {};
  if (route->by_current_drive) return as_written(*route);
  const char drive = route->drive;
  recent = {std::string(written), drive, drive != '\0' ? drive_root(drive) : std::nullopt,
            as_written(*route)};
  return recent->as_written;
}

}  // namespace

Result<Place> resolve(std::string_view name) {
  const Result<Target> target = target_of(name);
  if (!target) return target.error();
  if (const auto known = walked.find(target->directory_as_written); known != walked.end()) {
    Result<Place> place = find_in(known->second, target->leaf);
    if (place) return place;
  }
  const Result<std::string> directory = walk(target->route);
  if (!directory) return directory.error();
  walked[target->directory_as_written] = *directory;
  return find_in(*directory, target->leaf);
}

std::string listed_file(std::string_view name) {
  const std::size_t split = leaf_start(name);
  const std::string leaf(name.substr(split));
  if (leaf.empty() || leaf == ".." || name.find('\0') != std::string_view::npos) return {};
  const auto known = walked.find(as_written_of(name.substr(0, split)));
  if (known == walked.end()) return {};
  return was_ordinary_file(known->second, leaf) ? known->second + leaf : std::string();
}

}  // namespace velmora::dos
