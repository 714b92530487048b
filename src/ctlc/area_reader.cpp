/*
 * Walks the records of an area data file forwards or backwards and hands out those that match a
 * name. Searches can share one AreaFile, because each keeps its own position and seeks before it
 * reads a record. Both directions run through step, which finds a starting point, reads a record
 * with its overrides and heap, and repeats until one matches. Unreadable data marks the search
 * damaged, which tells it from a plain end.
 */
#include "ctlc/area_reader.h"

#include <new>
#include <utility>

#include "dos/ascii.h"
#include "msgbase/name_hash.h"
#include "support/assertion.h"

namespace velmora {
namespace {

constexpr std::size_t kDataBufferSize = 336;
constexpr std::size_t kIndexBufferSize = 768;

std::unique_ptr<BFile> open_for_reading(std::string_view name, std::size_t buffer_size) {
  return bfile_open(name, kBFileRead, kBFileDenyNone, buffer_size);
}

bool read_exact(BFile& file, MutableBytes bytes) {
  return bfile_read(file, bytes) == std::ssize(bytes);
}

bool read_at(BFile& file, i64 offset, MutableBytes bytes) {
  return bfile_seek(file, offset, kBFileFromStart) == offset && read_exact(file, bytes);
}

/// Where a walk for the name may begin: the first area, unless the index knows better.
i64 look_up(AreaFile& file, std::string_view name) {
  if (!file.index) file.index = open_for_reading(file.index_name, kIndexBufferSize);
  if (!file.index || bfile_seek(*file.index, 0, kBFileFromStart) != 0) return kFirstAreaOffset;

  const u32 hash = vt_name_hash(name);
  AreaIndexEntry entry;
  // An index entry holds only the start of a long name, so a hit is just a place to begin: matches
  // still compares the full name.
  const std::string_view start = name.substr(0, decltype(entry.name)::kMaxLength);
  while (read_exact(*file.index, bytes_of(entry))) {
    if (entry.name_hash == hash && equals_nocase(entry.name, start)) {
      return std::max<i64>(entry.offset, kFirstAreaOffset);
    }
  }
  return kFirstAreaOffset;
}

/// Uses up the search's one wrap; false when it may not wrap.
bool take_wrap(AreaSearch& search, bool wrap) {
  return wrap && !std::exchange(search.wrapped, true);
}

bool give_up(AreaSearch& search) {
  search.damaged = true;
  return false;
}

bool read_record(AreaSearch& search, MutableBytes record) {
  BFile& data = *search.file.data;
  search.current_position = search.next_position;
  if (read_at(data, search.current_position, record)) return true;
  // A failed read is a plain end only if the file stops exactly where the record would begin. In a
  // file of 1000 bytes, a failure at 1000 is the end, and one at 980 is a record cut off.
  const bool at_end = bfile_seek(data, 0, kBFileFromEnd) == search.current_position;
  return at_end ? false : give_up(search);
}

// An offset is sound when a NUL stands at or after it. If the heap is ab, NUL, cd, the last NUL is
// at 2: offset 2 gives an empty text, and offset 3 is refused, since its text would have no end.
template <class Record>
bool texts_lie_in_heap(const Area<Record>& area) {
  const std::size_t last_terminator = area.heap.rfind('\0');
  if (last_terminator == std::string::npos) return false;
  const auto is_sound = [&](u16 offset) { return offset <= last_terminator; };
  return std::ranges::all_of(area.record.text_offsets(), is_sound) &&
         std::ranges::all_of(area.overrides, [&](const AreaOverride& entry) {
           return is_sound(entry.o_acs) && is_sound(entry.o_menu_name);
         });
}

/// Reads the area at the search's next position, and moves that position past it.
template <class Record>
bool read_area(AreaSearch& search, Area<Record>& area, bool wrap) {
  while (!read_record(search, bytes_of(area.record))) {
    // The wrap is used up before the position goes back, so a file without areas fails once more
    // at the first offset and the walk ends.
    if (!take_wrap(search, wrap)) return false;
    search.next_position = kFirstAreaOffset;
  }

  // A newer, longer record is read as far as we know it.
  const std::size_t length =
      area.record.rec_len == 0 ? sizeof(Record) : area.record.rec_len.value();
  // A shorter record would have its last fields filled from the bytes that follow it. The check
  // also makes sure that a forward step moves on.
  if (length < sizeof(Record)) return give_up(search);

  BFile& data = *search.file.data;
  area.overrides.resize(area.record.override_count);
  area.heap.resize(area.record.heap_len);
  // Adding rec_len, not sizeof(Record), skips the unknown fields of a longer record: at position
  // 1000 with a rec_len of 300, the overrides are read from 1300.
  if (!read_at(data, search.current_position + static_cast<i64>(length),
               bytes_of(area.overrides)) ||
      !read_exact(data, bytes_of(area.heap)) || !texts_lie_in_heap(area)) {
    return give_up(search);
  }
  search.next_position = bfile_tell(data);
  return true;
}

/// Aims the search at the record before the area. Only the first record may link forwards, and only
/// once, so no damage can make a backward walk endless.
template <class Record>
bool follow_back_link(AreaSearch& search, const Area<Record>& area, bool wrap) {
  const bool at_first = search.current_position == kFirstAreaOffset;
  if (at_first && !take_wrap(search, wrap)) return false;

  // A link is the distance back to the record before. With records at F, F+100 and F+250, the
  // first one holds -250, and F - (-250) gives F+250, the last record.
  const i64 target = search.current_position - area.record.back_link;
  const bool holds_area = !area.heap.empty();
  if (target < kFirstAreaOffset || (holds_area && !at_first && target >= search.current_position)) {
    return give_up(search);
  }
  search.next_position = target;
  return true;
}

template <class Record>
bool matches(const AreaSearch& search, const Area<Record>& area) {
  if (area.record.is_division() && (search.flags & kAreaFindDivisions) == 0) return false;
  return search.name.empty() || equals_nocase(area.name(), search.name);
}

enum class Direction : u8 { kForwards, kBackwards };

template <class Record>
int step(AreaSearch& search, Area<Record>& result, bool wrap, Direction direction) try {
  VELMORA_ASSERT(search.file.kind == Record::kKind);
  // Taking the area out leaves result empty when the walk ends with -1, and keeps the back link at
  // hand for the first backward step.
  Area<Record> area = std::exchange(result, {});
  const bool backwards = direction == Direction::kBackwards;
  // The index is asked only at the start. Later on it would send a repeated search back to the
  // first area of that name, and the same one would be returned again.
  if (!backwards && !search.name.empty() && search.next_position == kFirstAreaOffset) {
    search.next_position = look_up(search.file, search.name);
  }
  do {
    if (backwards && !follow_back_link(search, area, wrap)) return -1;
    if (!read_area(search, area, wrap)) return -1;
  } while (!matches(search, area));
  result = std::move(area);
  return 0;
} catch (const std::bad_alloc&) {
  give_up(search);
  return -1;
}

template <class Record>
bool read_by_name(AreaFile& file, std::string_view name, Area<Record>& area) {
  // Flags of 0 leave divisions out. A damaged file gives false, just as an unknown name does.
  const std::unique_ptr<AreaSearch> search = area_find_open(file, name, 0);
  return search && area_find_next(*search, area, false) == 0;
}

}  // namespace

std::unique_ptr<AreaFile> area_open(std::string_view base, AreaKind kind) try {
  auto file = std::make_unique<AreaFile>();
  file->data = open_for_reading(std::string(base).append(kAreaDataExtension), kDataBufferSize);
  le32 magic;
  if (!file->data || !read_exact(*file->data, bytes_of(magic)) || magic != area_magic(kind)) {
    return nullptr;
  }
  file->kind = kind;
  file->index_name = std::string(base).append(kAreaIndexExtension);
  return file;
} catch (const std::bad_alloc&) {
  return nullptr;
}

std::unique_ptr<AreaSearch> area_find_open(AreaFile& file, std::string_view name,
                                           unsigned flags) try {
  return std::make_unique<AreaSearch>(AreaSearch{file, std::string(name), flags});
} catch (const std::bad_alloc&) {
  return nullptr;
}

// A wrap already used stays used, and the position stays too, so a forward search finds areas
// before it only by a wrap or after a rewind.
void area_find_set(AreaSearch* search, std::string_view name, unsigned flags) {
  if (search == nullptr) return;
  search->name = name;
  search->flags = flags;
}

void area_find_rewind(AreaSearch& search) {
  search.next_position = search.current_position = kFirstAreaOffset;
  search.wrapped = search.damaged = false;
}

template <class Record>
int area_find_next(AreaSearch& search, Area<Record>& area, bool wrap) {
  return step(search, area, wrap, Direction::kForwards);
}
template int area_find_next(AreaSearch&, MsgArea&, bool);
template int area_find_next(AreaSearch&, FileArea&, bool);

template <class Record>
int area_find_prior(AreaSearch& search, Area<Record>& area, bool wrap) {
  return step(search, area, wrap, Direction::kBackwards);
}
template int area_find_prior(AreaSearch&, MsgArea&, bool);
template int area_find_prior(AreaSearch&, FileArea&, bool);

bool area_read_msg_by_name(AreaFile& file, std::string_view name, MsgArea& area) {
  return read_by_name(file, name, area);
}

bool area_read_file_by_name(AreaFile& file, std::string_view name, FileArea& area) {
  return read_by_name(file, name, area);
}

}  // namespace velmora
