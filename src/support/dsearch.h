// Walking the directory entries that match a name with wildcards, in sorted order. Any number of
// searches may be open at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dos/directory.h"
#include "support/date.h"

namespace velmora {

/// A search, and the entry that it found last.
struct DirSearch {
  u16 attribute = 0;  ///< dos::kAttr... bits
  DosStamp created;   ///< DOS knows only the time of the last write, so all three are that
  DosStamp accessed;
  DosStamp written;
  u32 size = 0;
  std::string name;  ///< in upper case
  dos::TransferArea transfer_area;

  /// The name as the disk has it. Open this one: on the host, two files may differ only in case.
  const std::string& spelling() const { return transfer_area.entry().name; }
};

/// Null when nothing is found. `errno` is then dos::kNoMoreFiles, unless the search itself failed.
/// Mask 0 finds ordinary files; dos::kAttrHidden and dos::kAttrDirectory add those.
std::unique_ptr<DirSearch> dsearch_first(std::string_view pattern, unsigned mask);

inline std::unique_ptr<DirSearch> dsearch_first_files(std::string_view pattern) {
  return dsearch_first(pattern, 0);
}

/// 0; or dos::kNoMoreFiles, with the fields unchanged; or -1 for a null search.
int dsearch_next(DirSearch* search);

/// Ends a search before its owner goes.
inline void dsearch_close(std::unique_ptr<DirSearch>& search) { search.reset(); }

/// The DOS calls themselves: 0 or the error code.
inline int dsearch_dos_first(dos::TransferArea& area, unsigned mask, std::string_view pattern) {
  return dos::find_first(area, mask, pattern);
}
inline int dsearch_dos_next(dos::TransferArea& area) { return dos::find_next(area); }

/// Sets the fields from the transfer area.
void dsearch_fill(DirSearch& search);

}  // namespace velmora
