// A scratch directory that is drive C: and the working directory for as long as it lives.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

/// Its own operations take host paths below the root ("vel/misc/logo.bbs"), spelt exactly, and go
/// around the DOS layer. They throw when they fail.
class TempDrive {
 public:
  TempDrive();
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path path(std::string_view name) const { return root_ / name; }

  /// Creates or replaces a file, and makes the directories above it.
  void write(std::string_view name, std::string_view content) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;
  void remove(std::string_view name) const;
  void make_directory(std::string_view name) const;
  void make_read_only(std::string_view name) const;

  /// Makes a directory the working directory.
  void enter(std::string_view directory) const;

  /// The names in a directory, sorted.
  std::vector<std::string> list(std::string_view directory = ".") const;

 private:
  std::filesystem::path root_;
  std::filesystem::path previous_directory_;
};

}  // namespace velmora::test
