/*
 * Keeps the index records in the file or, between the first load and the last unload, in memory;
 * callers use the same get, put and remove for both. In memory, one range of changed records is
 * noted, and `flush` writes it back. Without a load, a change goes straight to the file. Either
 * way records are written through `write_block`, which first marks the base as having a change
 * under way.
 */
#include "msgbase/vt_idx.h"

#include "msgbase/vt_handle.h"
#include "msgbase/vt_kill.h"
#include "msgbase/vt_recover.h"
#include "support/assertion.h"
#include "support/files.h"

namespace velmora {
namespace {

constexpr i64 kRecordSize = sizeof(VtIndexRecord);
constexpr u32 kFileGrowth = 64;
constexpr std::size_t kMovedAtOnce = 2048;

// Record 1 lies at 0, and record 3 at 24.
i64 offset_of(u32 number) { return (i64{number} - 1) * kRecordSize; }

bool is_loaded(const VtIndexHandle& index) {
  VELMORA_ASSERT(index.id == ID_HIDX);
  return index.load_count > 0;
}

bool holds(const VtIndexHandle& index, u32 number) {
  return number >= 1 && number <= index.records.size();
}

bool read_block(VtIndexHandle& index, u32 first, std::span<VtIndexRecord> records) {
  return index.file.read_at(offset_of(first), bytes_of(records)) || mapi_fail(kMapiBadFile);
}

bool write_block(VtIndexHandle& index, u32 first, std::span<const VtIndexRecord> records) {
  if (!records.empty() && !vt_mark_unfinished(*index.area, 0)) return false;
  return index.file.write_at(offset_of(first), bytes_of(records)) || mapi_fail(kMapiWriteError);
}

// A length of -1, from a seek that failed, is refused even when there are no messages.
bool covers_messages(const VtIndexHandle& index, i64 size) {
  return size >= index.area->count * kRecordSize || mapi_fail(kMapiBadFile);
}

/// Counts the records of the file, which must have one for every message.
bool measure_file(VtIndexHandle& index, u32& records) {
  const i64 length = index.file.seek_end();
  records = static_cast<u32>(length / kRecordSize);
  return covers_messages(index, length);
}

/// A failure leaves nothing in memory.
bool read_all(VtIndexHandle& index) {
  // `capacity` takes in the file's fillers, but only the messages' own records are read into
  // memory.
  if (!measure_file(index, index.capacity)) return false;
  return mapi_allocating([&] {
    decltype(index.records) records(index.area->count);
    if (!read_block(index, 1, records)) return false;
    index.records = std::move(records);
    return true;
  });
}

void note_changed(VtIndexHandle& index, u32 first, u32 last) {
  // One range covers all changes: after 5 and 9, the records 6 to 8 are written back as well.
  if (index.first_changed == 0 || first < index.first_changed) index.first_changed = first;
  index.last_changed = std::max(index.last_changed, last);
}

/// Writes back what has changed, and leaves nothing in memory.
bool flush(VtIndexHandle& index) {
  const auto records = std::exchange(index.records, {});
  const u32 first = std::exchange(index.first_changed, 0);
  const u32 last = std::exchange(index.last_changed, 0);
  return first == 0 || write_block(index, first, std::span(records).first(last).subspan(first - 1));
}

/// Once the messages have outgrown the file, it grows by many fillers at once.
bool grow_ahead(VtIndexHandle& index) {
  // With 100 messages and room for 100, appending message 101 writes one filler and leaves
  // `capacity` alone. Once the caller has raised the count to 101, the next append writes fillers
  // for 102 to 165 and sets it to 165.
  const u32 count = index.area->count;
  if (count <= index.capacity) return true;
  if (!write_block(index, count + 1, std::array<VtIndexRecord, kFileGrowth>{})) return false;
  index.capacity = count + kFileGrowth;
  return true;
}

/// The file gets the room now, so that a full disk refuses the message instead of the write-back.
bool vt_idx_append(VtIndexHandle& index, const VtIndexRecord& record) {
  const u32 count = index.area->count;
  const VtIndexRecord filler;
  if (count == index.capacity && !write_block(index, count + 1, {&filler, 1})) return false;
  if (!grow_ahead(index)) return false;
  return mapi_allocating([&] {
    index.records.push_back(record);
    return true;
  });
}

bool remove_from_memory(VtIndexHandle& index, u32 number) {
  if (!holds(index, number)) return mapi_fail(kMapiBadFile);
  grow_ahead(index);  // as on the board; but a full disk must not stop a deletion
  // The number of records stays the same: of five, removing the second moves three down and puts a
  // filler fifth, and 2 to 5 count as changed.
  index.records.erase(index.records.begin() + (number - 1));
  index.records.emplace_back();
  note_changed(index, number, static_cast<u32>(index.records.size()));
  return true;
}

bool remove_from_file(VtIndexHandle& index, u32 number) {
  u32 last = 0;
  if (!measure_file(index, last)) return false;
  std::array<VtIndexRecord, kMovedAtOnce> buffer;
  // Goes upwards, so that each record is read before its place is overwritten. With 5000 records,
  // removing number 100 moves blocks to 100, 2148 and 4196, the last of 804 records. Removing the
  // very last one moves nothing.
  for (u32 gap = number; gap < last; gap += kMovedAtOnce) {
    const auto block = std::span(buffer).first(std::min<std::size_t>(last - gap, kMovedAtOnce));
    if (!read_block(index, gap + 1, block)) return false;
    if (!write_block(index, gap, block)) return mapi_fail(kMapiBadFile);
  }
  return vt_idx_put(index, last, {}) || mapi_fail(kMapiBadFile);
}

}  // namespace

VtIndexHandle vt_idx_new(VtAreaData& area, File file) {
  return {.id = ID_HIDX, .area = &area, .file = std::move(file)};
}

bool vt_idx_free(VtIndexHandle& index) {
  // Only the last unload writes, so its result is the one that remains. The id is cleared after
  // that, because `is_loaded` asserts it.
  bool written = true;
  while (is_loaded(index)) written = vt_idx_unload(index);
  index.id = 0;
  return (index.file.close() || mapi_fail(kMapiWriteError)) && written;
}

i64 vt_idx_size(VtIndexHandle& index) {
  return is_loaded(index) ? std::ssize(index.records) * kRecordSize : index.file.seek_end();
}

bool vt_idx_check_size(VtIndexHandle& index) { return covers_messages(index, vt_idx_size(index)); }

bool vt_idx_load(VtIndexHandle& index) {
  if (!is_loaded(index)) {
    if (!read_all(index)) return false;
    // Settled by the first load alone; a nested one leaves it as it is.
    index.cut_at_unload = index.area->fHaveExclusive;
  }
  ++index.load_count;
  return true;
}

bool vt_idx_unload(VtIndexHandle& index) {
  if (!is_loaded(index)) return false;
  // Taken while the index still counts as loaded; afterwards it would be the file's length, with
  // the fillers that are to be cut off.
  const i64 size = vt_idx_size(index);
  if (--index.load_count > 0) return true;
  if (!flush(index)) return false;
  return !index.cut_at_unload || file_set_length(index.file.handle(), size) == 0 ||
         mapi_fail(kMapiWriteError);
}

// `area->count` must be up to date before this, since it decides how many records are read.
bool vt_idx_reload(VtIndexHandle& index) {
  return !is_loaded(index) || (flush(index) && read_all(index));
}

bool vt_idx_read_all(VtIndexHandle& index, u32 count, HookVector<VtIndexRecord>& records) {
  VELMORA_ASSERT(!is_loaded(index));
  const i64 length = index.file.seek_end();
  if (length < 0) return mapi_fail(kMapiBadFile);
  records.resize(static_cast<std::size_t>(std::min<i64>(count, length / kRecordSize)));
  return read_block(index, 1, records);
}

bool vt_idx_rewrite(VtIndexHandle& index, std::span<const VtIndexRecord> records) {
  VELMORA_ASSERT(!is_loaded(index));
  return write_block(index, 1, records) &&
         (file_set_length(index.file.handle(), std::ssize(records) * kRecordSize) == 0 ||
          mapi_fail(kMapiWriteError));
}

bool vt_idx_get(VtIndexHandle& index, u32 number, VtIndexRecord& record) {
  if (!is_loaded(index)) return read_block(index, number, {&record, 1});
  if (!holds(index, number)) return mapi_fail(kMapiBadFile);
  record = index.records[number - 1];
  return true;
}

bool vt_idx_put(VtIndexHandle& index, u32 number, const VtIndexRecord& record) {
  if (!is_loaded(index)) return write_block(index, number, {&record, 1});
  // After a removal, a filler may stand behind the last message, and it is simply overwritten. The
  // list grows only when it ends exactly at the last message; a number further on would leave a
  // gap.
  if (holds(index, number)) {
    index.records[number - 1] = record;
  } else if (number != index.area->count + 1 || number != index.records.size() + 1) {
    return mapi_fail(kMapiBadArgument);
  } else if (!vt_idx_append(index, record)) {
    return false;
  }
  note_changed(index, number, number);
  return true;
}

bool vt_idx_remove(VtIndexHandle& index, u32 number, VtIndexRecord* removed,
                   const VtFrameHeader* frame) {
  // Fetched first, since the removal overwrites the record.
  if (removed != nullptr && !vt_idx_get(index, number, *removed)) return false;
  const auto remove = is_loaded(index) ? remove_from_memory : remove_from_file;
  return remove(index, number) &&
         (frame == nullptr || vt_note_removed(*index.area, number, *frame));
}

bool vt_write_index_block(VtAreaData& area, u32 first, HookVector<VtIndexRecord> records,
                          bool changed) {
  // A loaded index does not see this write: its copy in memory stays as it was.
  return !changed || write_block(area.index, first, records);
}

}  // namespace velmora
