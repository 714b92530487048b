// The sets of files that GRALT creates for the board: a message base, the file attach database, the
// tracking database (which LEDGIN creates too). A kill or a full disk while a set is made leaves a
// file of it empty or short of its header, which no later run could open. Such a set is told here
// from one that holds data.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/record.h"

namespace velmora::ctlc {

enum class FileState : u8 {
  kMissing,
  kCutShort,  ///< made, but without the whole of its header: it holds nothing
  kEmpty,     ///< whole, and holding nothing yet
  kInUse,     ///< holds something, or cannot be told from a file that does
};

/// A file that begins with a header of that length, and is no longer while it holds nothing, such
/// as a Vortel base's index (0). A shorter one can hold nothing.
FileState base_file_state(std::string_view name, u32 header_length);

/// A file that is made empty and then given a header that is never all zeros: a Vortel base's data
/// file. While the header is short, or all zeros as a power loss can leave it, the file holds
/// nothing.
FileState header_file_state(std::string_view name, u32 header_length);

/// A record table's data file, which is made as the zeros of record 0.
FileState table_file_state(std::string_view name, u32 record_length);

/// A B-tree file, which is made as the zeros of its block 0, and then given its header. Until the
/// block is whole, the tree holds nothing.
FileState tree_file_state(std::string_view name);

struct SetFile {
  std::string name;
  FileState state;
};

struct CutShortSet {
  /// A file missing or cut short that is left as it is, and why.
  std::string left;
  bool missing = false;      ///< else it is cut short
  bool beside_data = false;  ///< else it could not be removed

  explicit operator bool() const { return left.empty(); }
};

/// The files of the record table at `path`, its data file first, as a creation makes them.
std::vector<SetFile> table_files(std::string_view path, u32 record_length, std::size_t keys);

/// The six files of the tracking database with that base name, in the order in which a creation
/// makes them.
std::vector<SetFile> tracking_files(std::string_view base);

/// When no file of the set holds anything, removes those cut short, so that creating the set makes
/// them afresh. A file missing or cut short beside one in use is left: only a copy can put such a
/// set right, and a new file would hide what the others hold. True when nothing is left lacking.
CutShortSet clear_cut_short(std::span<const SetFile> files);

}  // namespace velmora::ctlc
