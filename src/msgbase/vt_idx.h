// The index of a Vortel base: read and written straight in its file or, while it is loaded, in
// memory. Records count from 1, like their messages.
#pragma once

#include <utility>

#include "msgbase/hooks.h"
#include "msgbase/vt_format.h"
#include "support/file.h"

namespace velmora {

inline constexpr u16 ID_HIDX = 0x9FEE;

struct VtAreaData;

struct VtIndexHandle {
  u16 id = 0;
  VtAreaData* area = nullptr;
  File file;
  unsigned load_count = 0;

  // While loaded.
  HookVector<VtIndexRecord, FarHeap> records;  ///< the messages', then fillers
  u32 capacity = 0;                            ///< the file's records, as loaded or last extended
  u32 first_changed = 0;                       ///< 0: none
  u32 last_changed = 0;
  bool cut_at_unload = false;
};

VtIndexHandle vt_idx_new(VtAreaData& area, File file);

/// Unloads the index however often it was loaded, and closes its file.
bool vt_idx_free(VtIndexHandle& index);

/// The bytes in memory while loaded, else in the file; -1 when that cannot be told.
i64 vt_idx_size(VtIndexHandle& index);

/// Error 2 unless there is a record for every message.
bool vt_idx_check_size(VtIndexHandle& index);

/// Loads nest, and the last unload writes back what has changed. If the first load was made under
/// exclusive access, it also cuts off the rest of the file.
bool vt_idx_load(VtIndexHandle& index);
bool vt_idx_unload(VtIndexHandle& index);

/// Reads a loaded index anew, after writing back what has changed.
bool vt_idx_reload(VtIndexHandle& index);

/// Lets `work` rewrite the file of a loaded index, whose records in memory are thrown away
/// unwritten and read anew afterwards; the loads still count as they did.
template <class Work>
bool vt_idx_set_aside(VtIndexHandle& index, Work work) {
  const unsigned loads = std::exchange(index.load_count, 0);
  const bool cut_at_unload = index.cut_at_unload;
  index.records = {};
  index.first_changed = index.last_changed = 0;
  const bool worked = work();
  const bool loaded = vt_idx_load(index);
  index.load_count = loads;
  index.cut_at_unload = cut_at_unload;
  return worked && loaded;
}

bool vt_idx_get(VtIndexHandle& index, u32 number, VtIndexRecord& record);

// For an index that is not loaded: as many of the first records as the file holds, and all of it
// anew.
bool vt_idx_read_all(VtIndexHandle& index, u32 count, HookVector<VtIndexRecord>& records);
bool vt_idx_rewrite(VtIndexHandle& index, std::span<const VtIndexRecord> records);

/// The number after the last message's appends. Raising the count is left to the caller.
bool vt_idx_put(VtIndexHandle& index, u32 number, const VtIndexRecord& record);

/// The later records move down, and a filler follows them. Given the header of the message's frame,
/// it goes on to `vt_note_removed`; else even lowering the count is left to the caller.
bool vt_idx_remove(VtIndexHandle& index, u32 number, VtIndexRecord* removed = nullptr,
                   const VtFrameHeader* frame = nullptr);

/// Disposes of a block of records, which goes straight into the file first if it has changed.
bool vt_write_index_block(VtAreaData& area, u32 first, HookVector<VtIndexRecord> records,
                          bool changed);

}  // namespace velmora
