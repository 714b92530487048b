// Directory services: wildcard search, and making, removing and renaming entries.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/error.h"

namespace velmora::dos {

inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrHidden = 0x02;
inline constexpr std::uint8_t kAttrSystem = 0x04;
inline constexpr std::uint8_t kAttrVolumeLabel = 0x08;
inline constexpr std::uint8_t kAttrDirectory = 0x10;
inline constexpr std::uint8_t kAttrArchive = 0x20;

struct DirEntry {
  std::string name;  ///< whole, and as it is spelt on the disk
  std::uint8_t attribute = 0;
  std::uint32_t size = 0;
  std::time_t written = 0;
};

/// What DOS keeps between the calls of one search.
struct TransferArea {
  std::vector<DirEntry> matches;
  std::size_t position = 0;

  /// The entry last found. Only after a successful `find_first`.
  const DirEntry& entry() const { return matches[position]; }
};

/// Starts a search, in sorted order, for a name whose last component may hold `*` and `?`, which
/// match as `matches_pattern` (dos/name.h) says. Hidden entries and directories are found only when
/// the mask has their attribute. "No more files" when nothing matches, as for a device name: a
/// device is no entry of a directory, and a pattern passes over a file of a device's name.
Error find_first(TransferArea& area, unsigned mask, std::string_view pattern);
Error find_next(TransferArea& area);

/// Makes one directory, in lower case. An existing name, or a device name, is "access denied".
Error make_directory(std::string_view name);

/// Deletes a file, unless it is read-only, a device, or held open by any handle of any process
/// ("access denied" for each, and nothing changes).
Error remove_file(std::string_view name);

/// Renames a file. An existing target is never replaced, nor a file held open by any handle of any
/// process renamed, nor a device name given on either side: "access denied".
Error rename_file(std::string_view from, std::string_view to);

/// What makes a file the same file under any name or link.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  bool operator==(const FileIdentity&) const = default;
};

/// None when the name leads nowhere, or to a device.
std::optional<FileIdentity> identity_of(std::string_view name);

}  // namespace velmora::dos
