/*
 * Translates between drive letters and host directories, reading the environment afresh on each
 * call. One direction looks up a letter's directory; the other tries the letters A to Z and keeps
 * the deepest root that holds the path. The current drive and directory are not stored but worked
 * out from the host's working directory, so they follow it when it changes.
 */
#include "dos/drive.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "dos/name.h"

namespace velmora::dos {
namespace {

constexpr char kHostDrive = 'Z';

std::string variable_for(char drive) { return std::string("VELMORA_DRIVE_") + to_upper(drive); }

std::optional<std::string> mapping_of(char drive) {
  const char* value = std::getenv(variable_for(drive).c_str());
  // A variable set to nothing counts as unset, so even then Z: falls back to the root.
  if (value == nullptr || *value == '\0') {
    return to_upper(drive) == kHostDrive ? std::optional<std::string>("/") : std::nullopt;
  }
  // A crontab or a Makefile hands the tilde on as it was written.
  const std::string directory = value;
  // With HOME=/home/u, "~/vel" becomes "/home/u/vel"; "~bob/vel" stays as written, and so does
  // every path when HOME is unset.
  const bool at_home = directory == "~" || directory.starts_with("~/");
  const char* home = at_home ? std::getenv("HOME") : nullptr;
  return home != nullptr ? home + directory.substr(1) : directory;
}

/// The path without its symbolic links, so that two ways to one directory compare equal.
std::string real_path(const std::string& path) {
  std::error_code error;
  // The weak form also accepts a path whose last parts do not exist yet.
  const std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
  return error ? path : real.string();
}

/// Empty when it has been removed.
std::string working_directory() {
  std::array<char, PATH_MAX> buffer;
  return ::getcwd(buffer.data(), buffer.size()) != nullptr ? buffer.data() : "";
}

}  // namespace

std::optional<std::string> drive_root(char drive) {
  static std::set<char> hinted;
  std::optional<std::string> root = mapping_of(drive);
  // The insertion succeeds once for each letter, which keeps the hint from repeating.
  if (!root && hinted.insert(to_upper(drive)).second) {
    // In a log that takes both streams, the hint belongs after what the program said so far.
    std::fflush(stdout);
    std::fprintf(stderr, "Drive %c: is not mapped; set %s to the directory that holds it.\n",
                 to_upper(drive), variable_for(drive).c_str());
  }
  return root;
}

std::optional<std::string> drive_form(std::string_view host_path) {
  std::string slashed(host_path);
  std::ranges::replace(slashed, '\\', '/');
  const std::string path = real_path(slashed);
  const std::vector<std::string_view> steps = components(path);

  std::optional<std::string> form;
  std::size_t depth = 0;
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    const std::optional<std::string> mapping = mapping_of(drive);
    if (!mapping) continue;
    const std::string root = real_path(*mapping);
    const std::vector<std::string_view> root_steps = components(root);
    // Whole components are compared, not text, so a root /srv/vel does not hold /srv/velmora.
    const bool holds = std::ranges::mismatch(root_steps, steps).in1 == root_steps.end();
    // Only a strictly deeper root replaces an earlier one, so of two letters for one directory the
    // first wins.
    if (!holds || (form && root_steps.size() <= depth)) continue;
    form = std::string{drive, ':'};
    depth = root_steps.size();
  }
  if (!form) return std::nullopt;

  for (std::size_t i = depth; i < steps.size(); ++i) form->append("\\").append(steps[i]);
  // The root itself becomes "C:\", never a bare "C:".
  if (depth == steps.size() || slashed.ends_with('/')) form->push_back('\\');
  return form;
}

char current_drive() {
  const std::optional<std::string> here = drive_form(working_directory());
  return here ? here->front() : kHostDrive;
}

Result<std::string> current_directory(char drive) {
  if (!is_letter(drive) || !drive_root(drive)) return kInvalidDrive;
  const std::optional<std::string> here = drive_form(working_directory());
  if (!here || here->front() != to_upper(drive)) return std::string();
  // The form has at least these three characters, so the cut stays in range: "C:\vel\misc" leaves
  // "vel\misc".
  return here->substr(std::string_view("C:\\").size());
}

}  // namespace velmora::dos
