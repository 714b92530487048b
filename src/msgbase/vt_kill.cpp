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

/// Whether a message whose record names no frame still has one in the chain, marked by its writer.
bool is_being_replaced(VtAreaData& area, u32 number, bool& replaced) {
  VtIndexRecord record;
  VtPlace place;
  if (!vt_number_to_record(area, number, record) ||
      !vt_find_place(area, number, record.uid, place)) {
    return false;
  }
  replaced = place.taken;
  return true;
}

/// A place that its writer gave up would otherwise stop every trim for good.
bool kill_unwritten(VtAreaData& area, u32 number) {
  if (!vt_idx_remove(area.index, number)) return false;
  count_out(area, number);
  return true;
}

bool kill(VtAreaData& area, u32 number) {
  const u32 offset = vt_number_to_frame(area, number);
  if (offset == NULL_FRAME) {
    bool replaced = false;
    if (!is_being_replaced(area, number, replaced)) return false;
    return replaced ? mapi_fail(kMapiLocked) : kill_unwritten(area, number);
  }
  VtFrame frame;
  return vt_read_msg_frame(area, offset, frame) && vt_kill_unlink(area, number, frame);
}

/// The messages that are being replaced do not count: a trim passes over them.
bool is_full(const VtAreaData& area, u32 spared) {
  return area.header.max_msgs != 0 && area.count >= area.header.max_msgs &&
         area.count > area.header.kept_msgs + spared;
}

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
  if (!vt_idx_remove(area.index, gap.first)) return false;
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
  if (!is_full(area, 0)) return true;
  if (!vt_idx_load(area.index)) return false;
  // The board links frames in the order in which they are written, so one run may not do.
  bool trimmed = true;
  for (u32 spared = 0; trimmed && is_full(area, spared);) {
    VtGap gap;
    const bool freed = vt_trim_oldest(area, spared, gap);
    trimmed = vt_relink_after_trim(area, gap) && freed;
  }
  return vt_idx_unload(area.index) && trimmed;
}

bool vt_trim_oldest(VtAreaData& area, u32& spared, VtGap& gap) {
  VELMORA_ASSERT(area.fHaveExclusive);
  gap = {.first = area.header.kept_msgs + spared + 1};
  while (is_full(area, spared)) {
    const u32 offset = vt_number_to_frame(area, gap.first);
    if (offset != NULL_FRAME) {
      if (gap.removed > 0 && offset != gap.first_remaining) break;
      if (!widen_gap(area, offset, gap)) return false;
      continue;
    }
    // Finding where the message belongs walks the chain, which must be whole again first.
    if (gap.removed > 0) break;
    bool replaced = false;
    if (!is_being_replaced(area, gap.first, replaced)) return false;
    if (!replaced) {
      if (!kill_unwritten(area, gap.first)) return false;
      continue;
    }
    // Its writer may be another node that is still at work, so it stays just as it is.
    ++spared;
    gap.first += 1;
  }
  return true;
}

bool vt_relink_after_trim(VtAreaData& area, const VtGap& gap) {
  if (gap.removed == 0) return true;
  renumber_current(area, gap.first, gap.removed);
  return vt_unlink_frame(area, area.header.messages,
                         {.next = gap.first_remaining, .prev = gap.last_kept});
}

}  // namespace velmora
