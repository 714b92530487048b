#include "msgbase/vt_kill.h"

#include "msgbase/vt_help.h"
#include "msgbase/vt_lock.h"
#include "msgbase/vt_uid.h"
#include "support/assertion.h"

namespace velmora {
namespace {

/// Follows the current message down, or steps back from it if it was among those removed.
void renumber_current(AreaHandle& area, u32 first, u32 removed) {
  if (area.current >= first) area.current -= std::min(removed, area.current - first + 1);
}

void count_out(AreaHandle& area, u32 number) {
  renumber_current(area, number, 1);
  area.highest = --area.count;
}

/// A place that its writer gave up would otherwise stop every trim for good.
bool kill_unwritten(VtAreaData& area, u32 number) {
  VtIndexRecord record;
  VtPlace place;
  if (!vt_number_to_record(area, number, record) ||
      !vt_find_place(area, number, record.uid, place)) {
    return false;
  }
  if (place.taken) return mapi_fail(kMapiLocked);
  if (!vt_idx_remove(area.index, number)) return false;
  count_out(area, number);
  return true;
}

bool kill(VtAreaData& area, u32 number) {
  const u32 offset = vt_number_to_frame(area, number);
  if (offset == NULL_FRAME) return kill_unwritten(area, number);
  VtFrame frame;
  return vt_read_msg_frame(area, offset, frame) && vt_kill_unlink(area, number, frame);
}

bool is_full(const VtAreaData& area) {
  return area.header.max_msgs != 0 && area.count >= area.header.max_msgs &&
         area.count > area.header.kept_msgs;
}

u32 first_trimmed(const VtAreaData& area) { return area.header.kept_msgs + 1; }

/// Frees the oldest message, whose frame begins the gap or comes just after it.
bool widen_gap(VtAreaData& area, u32 offset, VtGap& gap) {
  const VtChain& chain = area.header.messages;
  VtFrame frame;
  if (!vt_read_msg_frame(area, offset, frame)) return false;
  if (gap.removed == 0) {
    if (!vt_check_link(area, chain, frame.header.prev, offset)) return false;
    gap.last_kept = frame.header.prev;
  }
  if (!vt_check_link(area, chain, offset, frame.header.next) || !vt_check_free_chain(area)) {
    return false;
  }
  area.highest = --area.count;
  if (!vt_idx_remove(area.index, first_trimmed(area))) return false;
  ++gap.removed;
  gap.first_remaining = frame.header.next;
  return vt_free_frame(area, frame);
}

}  // namespace

int vt_kill_msg(AreaHandle* handle, u32 number) {
  VtAreaData* area = vt_area_of(handle);
  if (area == nullptr) return -1;
  if (!area->has_message(number)) return mapi_fail(kMapiNotFound, -1);
  return mapi_status(vt_exclusively(*area, [&] { return kill(*area, number); }));
}

bool vt_kill_unlink(VtAreaData& area, u32 number, const VtFrame& frame) {
  VELMORA_ASSERT(area.fHaveExclusive);
  return vt_check_linked(area, area.header.messages, frame) && vt_check_free_chain(area) &&
         vt_idx_remove(area.index, number, nullptr, &frame.header) && vt_free_frame(area, frame);
}

bool vt_note_removed(VtAreaData& area, u32 number, const VtFrameHeader& frame) {
  count_out(area, number);
  return vt_unlink_frame(area, area.header.messages, frame);
}

bool vt_enforce_limit(VtAreaData& area) {
  if (!is_full(area)) return true;
  if (!vt_idx_load(area.index)) return false;
  // The board links frames in the order in which they are written, so one run may not do.
  bool trimmed = true;
  while (trimmed && is_full(area)) {
    VtGap gap;
    const bool freed = vt_trim_oldest(area, gap);
    trimmed = vt_relink_after_trim(area, gap) && freed;
  }
  return vt_idx_unload(area.index) && trimmed;
}

bool vt_trim_oldest(VtAreaData& area, VtGap& gap) {
  VELMORA_ASSERT(area.fHaveExclusive);
  gap = {};
  while (is_full(area)) {
    const u32 offset = vt_number_to_frame(area, first_trimmed(area));
    if (offset == NULL_FRAME) return gap.removed > 0 || kill_unwritten(area, first_trimmed(area));
    if (gap.removed > 0 && offset != gap.first_remaining) break;
    if (!widen_gap(area, offset, gap)) return false;
  }
  return true;
}

bool vt_relink_after_trim(VtAreaData& area, const VtGap& gap) {
  if (gap.removed == 0) return true;
  renumber_current(area, first_trimmed(area), gap.removed);
  return vt_unlink_frame(area, area.header.messages,
                         {.next = gap.first_remaining, .prev = gap.last_kept});
}

}  // namespace velmora
