#include "msgbase/vt_uid.h"

namespace velmora {
namespace {

/// The first record whose UID is not below the one sought; past the last message, a filler.
struct Bound {
  u32 number = 0;
  VtIndexRecord record;

  bool is(u32 uid) const { return !record.is_filler() && record.uid == uid; }
};

bool search(VtAreaData& area, u32 uid, Bound& bound) {
  bound = {.number = area.count + 1};
  for (u32 low = 1; low < bound.number;) {
    Bound probe{.number = low + (bound.number - low) / 2};
    if (!vt_idx_get(area.index, probe.number, probe.record)) return false;
    if (probe.record.uid < uid) {
      low = probe.number + 1;
    } else {
      bound = probe;
    }
  }
  return true;
}

}  // namespace

u32 vt_number_to_uid(AreaHandle* handle, u32 number) {
  VtAreaData* area = vt_area_of(handle);
  VtIndexRecord record;
  return area != nullptr && vt_number_to_record(*area, number, record) ? record.uid.value() : 0;
}

u32 vt_uid_to_number(AreaHandle* handle, u32 uid, UidMatch match) {
  VtAreaData* area = vt_area_of(handle);
  if (area == nullptr) return 0;
  if (uid == 0) return mapi_fail<u32>(kMapiNotFound);
  Bound bound;
  if (area->count == 0 || !vt_idx_check_size(area->index) || !search(*area, uid, bound)) return 0;
  if (bound.is(uid)) return bound.number;
  if (match == UidMatch::kPrior) return bound.number - 1;
  if (match != UidMatch::kNext) return mapi_fail<u32>(kMapiNotFound);
  if (uid >= area->header.next_uid) return 0;
  // A reader whose place was among the newest messages, all deleted since, goes to the last one.
  return bound.record.is_filler() ? bound.number - 1 : bound.number;
}

u32 vt_next_uid(AreaHandle* handle) {
  const VtAreaData* area = vt_area_of(handle);
  return area != nullptr ? area->header.next_uid.value() : 0;
}

bool vt_number_to_record(VtAreaData& area, u32 number, VtIndexRecord& record) {
  if (!area.has_message(number)) return mapi_fail(kMapiNotFound);
  if (!vt_idx_get(area.index, number, record)) return false;
  // Another node may have deleted messages since they were counted.
  return !record.is_filler() || mapi_fail(kMapiNotFound);
}

u32 vt_number_to_frame(VtAreaData& area, u32 number) {
  VtIndexRecord record;
  return vt_number_to_record(area, number, record) ? record.frame.value() : NULL_FRAME;
}

bool vt_find_record(VtMsgHandle& msg, VtIndexRecord& record) {
  VtAreaData& area = msg.base();
  const u32 uid = msg.record.uid;
  Bound bound{.number = msg.number};
  if (area.has_message(bound.number) && !vt_idx_get(area.index, bound.number, bound.record)) {
    return false;
  }
  if (!bound.is(uid) && !search(area, uid, bound)) return false;
  if (!bound.is(uid)) return mapi_fail(kMapiNotFound);
  msg.number = bound.number;
  record = bound.record;
  return true;
}

}  // namespace velmora
