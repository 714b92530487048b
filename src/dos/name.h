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

/// A name taken apart as DOS takes it. DOS allows one full stop; of several, the extension follows
/// the last. Full stops that begin a name belong to it, so ".profile" has no extension.
struct NameParts {
  std::string_view name;
  std::string_view extension;
};

constexpr NameParts name_parts(std::string_view leaf) {
  const std::size_t dot = leaf.rfind('.');
  if (dot == std::string_view::npos || leaf.find_first_not_of('.') > dot) return {leaf, {}};
  return {leaf.substr(0, dot), leaf.substr(dot + 1)};
}

/// One part of a pattern, name or extension, against that part of a name, as find-first compares
/// them: DOS pads both to their full width with blanks, a `?` matches a blank too, and a `*` turns
/// the rest of the part into `?`s. Long parts are compared whole, never cut to eight or three.
constexpr bool part_matches(std::string_view pattern, std::string_view part) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (pattern[i] == '?') continue;
    if (i >= part.size() || to_lower(pattern[i]) != to_lower(part[i])) return false;
  }
  return part.size() <= pattern.size();
}

/// Whether a last component matches a pattern, without regard to case. For example:
///
///   pattern      finds                       does not find
///   *.*          every name
///   *            README                      LOGO.BBS
///   *.           README                      LOGO.BBS
///   FOO?.QSF     FOO.QSF, FOOD.QSF           FOODS.QSF
///   ??.MSG       1.MSG, 12.MSG               123.MSG
///   A*Z.QSF      ABC.QSF (the Z is ignored)
///   *.Q?         MENU.Q, MENU.QS             MENU.QSF
///   F?O          FAO                         FO
///   *.GZ         LOG.TAR.GZ                  LOG.TAR
///   *.MSG        1.MSG                       1.MSGX (long names are kept whole)
///   ABCDEFGHI.*  ABCDEFGHI.X                 ABCDEFGH.X (DOS would cut the pattern)
constexpr bool matches_pattern(std::string_view pattern, std::string_view leaf) {
  const NameParts wanted = name_parts(pattern);
  const NameParts found = name_parts(leaf);
  return part_matches(wanted.name, found.name) && part_matches(wanted.extension, found.extension);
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
