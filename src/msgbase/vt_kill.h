// Taking messages out of a Vortel base: one by one, or to keep it within its limit. The high-water
// mark is a UID, and stays as it is.
#pragma once

#include "msgbase/vt_handle.h"

namespace velmora {

/// Error 9 for a message that is being replaced.
int vt_kill_msg(AreaHandle* handle, u32 number);

// The rest runs under exclusive access.

/// Deletes the message that has this frame.
bool vt_kill_unlink(VtAreaData& area, u32 number, const VtFrame& frame);

/// Once a message's record is gone, puts the chain, the counts and the current message right.
bool vt_note_removed(VtAreaData& area, u32 number, const VtFrameHeader& frame);

/// Makes room for a new message, by deleting the oldest after those that are kept. A message that
/// is being replaced stays, and the base may then hold more than its maximum.
bool vt_enforce_limit(VtAreaData& area);

/// The gap that trimming leaves in the message chain: `removed` messages from number `first` on.
struct VtGap {
  u32 first = 0;
  u32 removed = 0;
  u32 first_remaining = NULL_FRAME;
  u32 last_kept = NULL_FRAME;
};

/// With the index loaded, frees the oldest messages from `first` on while the base is full and
/// their frames follow one another. It stops before a message without a frame. Even after a failure
/// the gap must be closed, by `vt_relink_after_trim`.
bool vt_trim_oldest(VtAreaData& area, VtGap& gap);
bool vt_relink_after_trim(VtAreaData& area, const VtGap& gap);

}  // namespace velmora
