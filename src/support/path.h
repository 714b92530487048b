// Taking names apart, and their full form. `\` and `/` both separate, and an extension is looked
// for in the last component only.
#pragma once

#include <string>
#include <string_view>

#include "dos/name.h"

namespace velmora {

/// Everything before the last component, with its separator or colon; empty for a bare name.
constexpr std::string_view path_directory(std::string_view name) {
  return name.substr(0, dos::leaf_start(name));
}

/// The last component.
constexpr std::string_view path_leaf(std::string_view name) {
  return name.substr(dos::leaf_start(name));
}

/// The last component from its last full stop on (".qsf"); empty when it has none.
constexpr std::string_view path_extension(std::string_view name) {
  const std::string_view leaf = path_leaf(name);
  return leaf.substr(std::min(leaf.rfind('.'), leaf.size()));
}

constexpr std::string_view path_without_extension(std::string_view name) {
  return name.substr(0, name.size() - path_extension(name).size());
}

/// The name, with the extension added when it has none.
inline std::string path_default_extension(std::string_view name, std::string_view extension) {
  return std::string(name).append(path_extension(name).empty() ? extension : "");
}

/// The name with another extension.
inline std::string path_replace_extension(std::string_view name, std::string_view extension) {
  return std::string(path_without_extension(name)).append(extension);
}

/// True for a name that has a drive or starts at a root, and so takes no directory in front.
constexpr bool path_is_absolute(std::string_view name) {
  return (name.size() >= 2 && name[1] == ':') || (!name.empty() && dos::is_separator(name[0]));
}

/// The name inside a directory. A backslash goes between them where one is needed.
inline std::string path_join(std::string_view directory, std::string_view name) {
  return std::string(directory).append(path_leaf(directory).empty() ? "" : "\\").append(name);
}

/// 0 for A:, 1 for B:, and so on.
int path_cur_drive();

/// The current directory of a drive (0: the current one, 1: A:, ...), without drive or leading
/// backslash; 0, or -1 when there is no such drive.
int path_cur_dir(int drive, std::string& directory);

/// The full form of a path: drive, backslashes, no "." or "..". A leading '$' (the mark of a
/// message base) is dropped, a host path gets its drive, and a network name is left alone.
std::string path_canon(std::string_view path);

}  // namespace velmora
