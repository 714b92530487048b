// The grammar of a DOS file name. Nothing here touches the disk.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "dos/ascii.h"

namespace velmora::dos {

inline constexpr std::string_view kSeparators = "\\/";

constexpr bool is_separator(char c) { return c == '\\' || c == '/'; }

/// True for a name that begins with a letter and a colon.
constexpr bool has_drive(std::string_view name) {
  return name.size() >= 2 && is_letter(name[0]) && name[1] == ':';
}

constexpr bool is_host_path(std::string_view name) { return name.starts_with('/'); }

constexpr bool is_network_name(std::string_view name) { return name.starts_with("\\\\"); }

constexpr bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

/// False for a last component that the board could never ask for: DOS would take it for a pattern
/// or a drive, and so makes no such file.
constexpr bool can_be_made(std::string_view leaf) {
  return leaf.find_first_of("*?:") == std::string_view::npos;
}

/// Where the last component begins: after the last separator, else after the drive.
constexpr std::size_t leaf_start(std::string_view name) {
  const auto separator = std::ranges::find_if(name.rbegin(), name.rend(), is_separator);
  if (separator != name.rend()) return static_cast<std::size_t>(name.rend() - separator);
  return has_drive(name) ? 2 : 0;
}

/// The pieces of a path between its runs of separators.
inline std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> pieces;
  for (auto start = path.begin(); start != path.end();) {
    const auto end = std::find_if(start, path.end(), is_separator);
    if (end != start) pieces.emplace_back(start, end);
    start = end == path.end() ? end : end + 1;
  }
  return pieces;
}

/// The components of a path from a drive's root, with "." and ".." worked out as DOS does: by the
/// text alone, and never above the root.
inline std::vector<std::string_view> components_from_root(std::string_view path) {
  std::vector<std::string_view> kept;
  for (const std::string_view piece : components(path)) {
    if (piece == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (piece != ".") {
      kept.push_back(piece);
    }
  }
  return kept;
}

}  // namespace velmora::dos
