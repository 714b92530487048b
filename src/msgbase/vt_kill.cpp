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

/// A trim of a full base, which runs with the index loaded. It frees the oldest messages after the
/// kept ones in runs whose frames follow one another, and closes each gap before it begins the
/// next: the board links frames in the order in which they are written, so one run may not do.
class Trim {
 public:
  explicit Trim(VtAreaData& area) : area_(area) {}

  bool run() {
    while (is_full()) {
      VtGap gap{.first = area_.header.kept_msgs + spared_ + 1};
      const bool freed = vt_trim_oldest(area_, gap);
      if (!vt_relink_after_trim(area_, gap) || !freed) return false;
      // A run that frees nothing begins with a message without a frame.
      if (gap.removed == 0 && !take_frameless(gap.first)) return false;
    }
    return true;
  }

  /// The messages that are being replaced do not count, since the trim passes over them.
  bool is_full() const {
    const VtBaseHeader& header = area_.header;
    return header.max_msgs != 0 && area_.count >= header.max_msgs &&
           area_.count > header.kept_msgs + spared_;
  }

 private:
  bool take_frameless(u32 number) {
    bool replaced = false;
    if (!is_being_replaced(area_, number, replaced)) return false;
    if (!replaced) return kill_unwritten(area_, number);
    // Its writer may be another node that is still at work, so it stays just as it is.
    ++spared_;
    return true;
  }

  VtAreaData& area_;
  u32 spared_ = 0;  ///< the oldest messages, which are being replaced
};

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
  Trim trim(area);
  if (!trim.is_full()) return true;
  if (!vt_idx_load(area.index)) return false;
  const bool trimmed = trim.run();
  return vt_idx_unload(area.index) && trimmed;
}

bool vt_trim_oldest(VtAreaData& area, VtGap& gap) {
  VELMORA_ASSERT(area.fHaveExclusive);
  while (area.count >= area.header.max_msgs && area.count >= gap.first) {
    const u32 offset = vt_number_to_frame(area, gap.first);
    // Finding where a message without a frame belongs walks the chain, which must be whole first.
    if (offset == NULL_FRAME || (gap.removed > 0 && offset != gap.first_remaining)) return true;
    if (!widen_gap(area, offset, gap)) return false;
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
