// Keeping the changes of several processes to one Vortel base apart. One lock on the first byte of
// the data file guards everything; readers do not take it.
#pragma once

#include "msgbase/vt_handle.h"

namespace velmora {

/// The lock itself, which nests. It is tried for five seconds, then given up with error 9.
bool vt_lock_file(VtAreaData& area);
void vt_unlock_file(VtAreaData& area);

/// Exclusive access, which does not nest: the lock, with the base header read at the beginning and
/// written back at the end.
bool vt_excl_begin(VtAreaData& area);
bool vt_excl_end(VtAreaData& area);

/// Ends exclusive access after a change that failed, which is put right if it had begun to write
/// (see vt_recover.cpp). Always false, with the change's error.
bool vt_excl_fail(VtAreaData& area);

/// Runs a change under exclusive access. It must rely on nothing that was read before.
template <class Change>
bool vt_exclusively(VtAreaData& area, Change change) {
  if (!vt_excl_begin(area)) return false;
  // Running out of memory must not leave the base locked.
  return mapi_allocating(change, false) ? vt_excl_end(area) : vt_excl_fail(area);
}

/// The caller's lock, which nests and keeps the index in memory.
int vt_lock_area(AreaHandle* handle);
int vt_unlock_area(AreaHandle* handle);

}  // namespace velmora
