/*
 * Judges files by their length and first bytes, then decides what may be cleared away before a set
 * is created. table_files and tracking_files pair each name with its state, and clear_cut_short
 * weighs those states together, because a broken file beside one that holds data must not be
 * replaced. The states are a snapshot, so the list should be built just before it is used.
 */
#include "ctlc/cut_short.h"

#include <algorithm>
#include <vector>

#include "btree/btree.h"
#include "btree/dbase.h"
#include "btree/track.h"
#include "support/files.h"

namespace velmora::ctlc {
namespace {

/// Whether the first bytes of the file, as many as there are up to the length, are all zero. A
/// file that cannot be read might hold anything.
bool begins_with_zeros(std::string_view name, u32 length) {
  std::vector<std::byte> start(std::min(length, file_size(name)));
  File file(name, kOpenReadOnly | kOpenBinary);
  return file && file.read_exact(start) && is_blank(start);
}

}  // namespace

FileState base_file_state(std::string_view name, u32 header_length) {
  const u32 size = file_size(name);
  if (size == kNoSuchFile) return FileState::kMissing;
  if (size < header_length) return FileState::kCutShort;
  return size == header_length ? FileState::kEmpty : FileState::kInUse;
}

FileState header_file_state(std::string_view name, u32 header_length) {
  const FileState state = base_file_state(name, header_length);
  // Only a file of exactly the header's length needs its bytes looked at: a shorter one is cut
  // short already, and a longer one holds data.
  if (state != FileState::kEmpty || !begins_with_zeros(name, header_length)) return state;
  return FileState::kCutShort;
}

FileState table_file_state(std::string_view name, u32 record_length) {
  const FileState state = base_file_state(name, record_length);
  // A creation writes zeros here, so a short file with any other byte in it counts as in use. For
  // a record of 200 bytes, a file of 80 zeros is cut short, while one of 200 bytes is empty
  // whatever it contains.
  if (state != FileState::kCutShort || begins_with_zeros(name, record_length)) return state;
  return FileState::kInUse;
}

FileState tree_file_state(std::string_view name) {
  const u32 size = file_size(name);
  if (size == kNoSuchFile) return FileState::kMissing;
  if (begins_with_zeros(name, sizeof(BTreeHeader))) return FileState::kCutShort;
  BTreeHeader header;
  File file(name, kOpenReadOnly | kOpenBinary);
  // A header that cannot be read whole might belong to a tree with keys, so doubt counts as in
  // use, which keeps the file from being removed.
  if (!file || !file.read_exact(bytes_of(header))) return FileState::kInUse;
  if (header.nnHead != 0 || header.key_count != 0) return FileState::kInUse;
  // Of a file written in place, a power loss can keep the header and lose the end of block 0.
  return size < node_size(header.uiOrder, header.key_size) ? FileState::kCutShort
                                                           : FileState::kEmpty;
}

std::vector<SetFile> table_files(std::string_view path, u32 record_length, std::size_t keys) {
  std::vector<SetFile> files;
  std::string data = table_data_file(path);
  const FileState data_state = table_file_state(data, record_length);
  files.push_back({std::move(data), data_state});
  for (std::size_t key = 0; key < keys; ++key) {
    std::string index = table_index_file(path, key);
    const FileState index_state = tree_file_state(index);
    files.push_back({std::move(index), index_state});
  }
  return files;
}

std::vector<SetFile> tracking_files(std::string_view base) {
  std::vector<SetFile> files = table_files(std::string(base).append(kMessageTableSuffix),
                                           sizeof(TrackRecord), kTrackIndexes);
  for (const std::string_view tree : {kOwnerTreeSuffix, kAreaTreeSuffix}) {
    std::string name = std::string(base).append(tree);
    const FileState state = tree_file_state(name);
    files.push_back({std::move(name), state});
  }
  return files;
}

CutShortSet clear_cut_short(std::span<const SetFile> files) {
  // The whole set is judged before the first removal. If the data file is in use and an index is
  // missing, the result names that index and nothing is removed.
  const bool in_use = std::ranges::find(files, FileState::kInUse, &SetFile::state) != files.end();
  for (const SetFile& file : files) {
    const bool missing = file.state == FileState::kMissing;
    if (!missing && file.state != FileState::kCutShort) continue;
    if (in_use) return {.left = file.name, .missing = missing, .beside_data = true};
    if (!missing && file_remove(file.name) != 0) return {.left = file.name};
  }
  return {};
}

}  // namespace velmora::ctlc
