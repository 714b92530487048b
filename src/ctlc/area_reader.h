// Reading the area files that GRALT writes: by name, or walking forwards or backwards. Nothing is
// printed, and an area that is handed out has been checked: each of its texts lies in its heap.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/area.h"
#include "support/bfile.h"

namespace velmora {

/// One area as it is stored.
template <class Record>
struct Area {
  Record record;
  std::vector<AreaOverride> overrides;
  std::string heap;

  /// The text of an `o_` field of the record or of an override.
  std::string_view text(u16 offset) const {
    return until_nul(std::string_view(heap).substr(offset));
  }
  std::string_view name() const { return text(record.o_name); }
};

using MsgArea = Area<MsgAreaRecord>;
using FileArea = Area<FileAreaRecord>;

/// An open data file, which any number of searches may share. Closes itself when it goes.
struct AreaFile {
  std::unique_ptr<BFile> data;
  std::unique_ptr<BFile> index;  ///< opened by the first search for a name
  AreaKind kind = AreaKind::kMessage;
  std::string index_name;
};

/// Search flag: the records that begin and end divisions are returned too.
inline constexpr unsigned kAreaFindDivisions = 0x01;

/// One walk over an `AreaFile`, which must outlive it.
struct AreaSearch {
  AreaFile& file;
  std::string name;  ///< empty for every area
  unsigned flags = 0;
  i64 next_position = kFirstAreaOffset;
  i64 current_position = kFirstAreaOffset;
  bool wrapped = false;
  /// The walk met something unreadable. Ask before taking -1 for the end of the areas.
  bool damaged = false;
};

/// Null when BASE.DAT cannot be opened or is not an area file of that kind.
std::unique_ptr<AreaFile> area_open(std::string_view base, AreaKind kind);

/// A search that stands before the first area. Null when memory runs out.
std::unique_ptr<AreaSearch> area_find_open(AreaFile& file, std::string_view name, unsigned flags);

/// Changes what a search looks for, but not where it stands. Does nothing to a null search.
void area_find_set(AreaSearch* search, std::string_view name, unsigned flags);

void area_find_rewind(AreaSearch& search);

/// 0 and the next area that matches; or -1 and an empty area. With `wrap`, a search goes on past
/// the end of the file once. The area is of the file's kind.
template <class Record>
int area_find_next(AreaSearch& search, Area<Record>& area, bool wrap);

/// The same backwards, from the area that the search returned last, which `area` must still hold.
template <class Record>
int area_find_prior(AreaSearch& search, Area<Record>& area, bool wrap);

/// True when there is an area of that full name, whatever its case.
bool area_read_msg_by_name(AreaFile& file, std::string_view name, MsgArea& area);
bool area_read_file_by_name(AreaFile& file, std::string_view name, FileArea& area);

// These release a file, a search or an area before its owner goes.

inline int area_close(std::unique_ptr<AreaFile>& file) {
  file.reset();
  return 0;
}
inline int area_find_close(std::unique_ptr<AreaSearch>& search) {
  search.reset();
  return 0;
}
inline void area_free_msg(MsgArea& area) { area = {}; }
inline void area_free_file(FileArea& area) { area = {}; }

}  // namespace velmora
