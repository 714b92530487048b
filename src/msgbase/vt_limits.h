// The limits by which a Vortel base is trimmed.
#pragma once

#include "msgbase/mapi.h"

namespace velmora {

/// Leaves a limit as it is.
inline constexpr u32 kVtKeepLimit = 0xFFFFFFFF;

/// Stores the most messages that the base holds (0: any number), how many leading messages trimming
/// spares, and the age limit; the last two in 16 bits. Writes nothing when nothing changes.
bool vt_set_limits(AreaHandle* area, u32 max_msgs, u32 kept_msgs, u32 age_days);

}  // namespace velmora
