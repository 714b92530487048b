#include "support/path.h"

#include "dos/drive.h"
#include "support/strings.h"

namespace velmora {
namespace {

constexpr int kDriveCount = 26;

/// A path with its drive and, unless it starts at the root, that drive's current directory.
std::string with_drive_and_directory(std::string_view path) {
  const char drive = dos::has_drive(path) ? path[0] : dos::current_drive();
  if (dos::has_drive(path)) path.remove_prefix(2);
  std::string full{drive, ':'};
  if (path.empty() || !dos::is_separator(path[0])) {
    const dos::Result<std::string> directory = dos::current_directory(drive);
    full.append("\\").append(directory ? *directory : "").append("\\");
  }
  return full.append(path);
}

}  // namespace

int path_cur_drive() { return dos::current_drive() - 'A'; }

int path_cur_dir(int drive, std::string& directory) {
  if (drive < 0 || drive > kDriveCount) return -1;
  const dos::Result<std::string> current = dos::current_directory(
      drive == 0 ? dos::current_drive() : static_cast<char>('A' + drive - 1));
  if (!current) return -1;
  directory = *current;
  return 0;
}

std::string path_canon(std::string_view path) {
  if (path.starts_with('$')) path.remove_prefix(1);
  if (dos::is_network_name(path)) return std::string(path);
  if (dos::is_host_path(path)) return dos::drive_form(path).value_or(std::string(path));

  const std::string full = with_drive_and_directory(path);
  const std::string_view from_root = std::string_view(full).substr(2);
  std::string canonical = full.substr(0, 2);
  const std::vector<std::string_view> written = dos::components(from_root);
  const bool names_directory = dos::is_separator(full.back());
  // Dots right at the root ("C:\..") leave the bare drive.
  if (!names_directory && written.size() == 1 && (written[0] == "." || written[0] == "..")) {
    return canonical;
  }

  const std::vector<std::string_view> kept = dos::components_from_root(from_root);
  for (const std::string_view component : kept) canonical.append("\\").append(component);
  if (names_directory || kept.empty()) canonical += '\\';
  str_strip_trailing(canonical, '.');
  return canonical;
}

}  // namespace velmora
