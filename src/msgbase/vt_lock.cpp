#include "msgbase/vt_lock.h"

#include "msgbase/vt_help.h"
#include "msgbase/vt_recover.h"
#include "support/system.h"

namespace velmora {
namespace {

constexpr u32 kLockOffset = 0;
constexpr u32 kLockLength = 1;
constexpr int kLockAttempts = 5;
constexpr int kLockRetryMs = 1000;

bool lock_region(File& file) {
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    if (file.lock(kLockOffset, kLockLength)) return true;
    sys_delay_ms(kLockRetryMs);
  }
  return mapi_fail(kMapiLocked);
}

/// Without SHARE even a locked area can change, and then its loaded index is out of date too.
bool catch_up(VtAreaData& area) {
  const VtBaseHeader known = area.header_on_disk;
  return vt_refresh_header(area) && (vt_header_on_disk(area, known) || vt_idx_reload(area.index));
}

/// Takes the lock and catches up with what others did before.
bool enter(VtAreaData& area) {
  if (!vt_lock_file(area)) return false;
  if (catch_up(area)) return true;
  vt_unlock_file(area);
  return false;
}

}  // namespace

bool vt_lock_file(VtAreaData& area) {
  if (area.file_locks == 0 && mapi_params.share_loaded && !lock_region(area.data_file)) {
    return false;
  }
  ++area.file_locks;
  return true;
}

void vt_unlock_file(VtAreaData& area) {
  if (--area.file_locks == 0 && mapi_params.share_loaded) {
    area.data_file.unlock(kLockOffset, kLockLength);
  }
}

bool vt_excl_begin(VtAreaData& area) {
  if (area.fHaveExclusive) return mapi_fail(kMapiLocked);
  if (!enter(area)) return false;
  area.fHaveExclusive = true;
  area.touched = false;
  if (vt_recover(area)) return true;
  area.fHaveExclusive = area.unfinished = false;
  vt_unlock_file(area);
  return false;
}

bool vt_excl_end(VtAreaData& area) {
  if (!area.fHaveExclusive) return mapi_fail(kMapiNotLocked);
  const VtBaseHeader header = vt_mem_to_header(area);
  const bool changed = !vt_header_on_disk(area, header);
  // Inside a caller's lock the change lasts until the lock ends, when the index is written back.
  const bool lasts = area.area_locks > 0;
  const bool written = (!lasts || vt_keep_unfinished(area, changed)) &&
                       (!changed || vt_write_base_header(area, header));
  // A header that was not written leaves the change unfinished, for the next writer to put right.
  if (!written) {
    area.unfinished = false;
    area.must_recover = mapi_params.share_loaded;
  } else if (!lasts) {
    vt_mark_finished(area);
  }
  vt_unlock_file(area);
  area.fHaveExclusive = false;
  return written;
}

bool vt_excl_fail(VtAreaData& area) {
  const MapiError error = mapi_error;
  // Without SHARE nothing puts a base right, and the header is written as far as the change got.
  vt_take_back(area);
  vt_excl_end(area);
  return mapi_fail(error);
}

int vt_lock_area(AreaHandle* handle) {
  VtAreaData* area = vt_area_of(handle);
  if (area == nullptr) return -1;
  if (area->area_locks == 0) {
    // The sections inside the lock find the index loaded, and cannot put the base right then. So
    // it is put right first, and the lock is held on from there: a writer that died in between
    // would leave a mark that the batch takes for its own.
    if (!enter(*area)) return -1;
    if (!vt_exclusively(*area, [] { return true; }) || !vt_idx_load(area->index)) {
      vt_unlock_file(*area);
      return -1;
    }
  }
  ++area->area_locks;
  return 0;
}

int vt_unlock_area(AreaHandle* handle) {
  VtAreaData* area = vt_area_of(handle);
  if (area == nullptr) return -1;
  if (area->area_locks == 0) return mapi_fail(kMapiNotLocked, -1);
  if (--area->area_locks > 0) return 0;
  const bool written = vt_idx_unload(area->index);
  if (written) {
    vt_mark_finished(*area);
  } else {
    // The batch is on disk but for its index: the base is put right from its frames.
    area->must_recover = mapi_params.share_loaded;
  }
  vt_unlock_file(*area);
  return mapi_status(written);
}

}  // namespace velmora
