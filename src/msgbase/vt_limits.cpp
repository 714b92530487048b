/*
 * Compares the limits given with the header in memory, and takes exclusive access only when one
 * differs, whose end writes the header back.
 */
#include "msgbase/vt_limits.h"

#include "msgbase/vt_lock.h"

namespace velmora {

bool vt_set_limits(AreaHandle* area, u32 max_msgs, u32 kept_msgs, u32 age_days) {
  VtAreaData* base = vt_area_of(area);
  if (base == nullptr) return false;
  VtBaseHeader& header = base->header;
  const auto stands = [](u32 given, u32 limit) { return given == kVtKeepLimit || given == limit; };
  if (stands(max_msgs, header.max_msgs) && stands(kept_msgs, header.kept_msgs) &&
      stands(age_days, header.age_days)) {
    return true;
  }
  return vt_exclusively(*base, [&] {
    // Entry may have read the header anew, so a limit to be kept is skipped, not written back.
    if (max_msgs != kVtKeepLimit) header.max_msgs = max_msgs;
    if (kept_msgs != kVtKeepLimit) header.kept_msgs = static_cast<u16>(kept_msgs);
    if (age_days != kVtKeepLimit) header.age_days = static_cast<u16>(age_days);
    return true;
  });
}

}  // namespace velmora
