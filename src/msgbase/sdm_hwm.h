// The high-water mark of a `*.msg` area, which is kept in a message of its own. It is read at most
// once, and written when the area is closed.
#pragma once

#include "msgbase/sdm_handle.h"

namespace velmora {

/// An echo area leaves this number to the mark's message.
inline constexpr u32 kSdmMarkNumber = 1;

/// The area's `high_water` until the mark has been read.
inline constexpr u32 kSdmMarkUnknown = 0xFFFFFFFF;

u32 sdm_get_hwm(AreaHandle* handle);
int sdm_set_hwm(AreaHandle* handle, u32 number);

/// Writes the message of a mark that has changed; false when that went wrong on the way. The mark
/// is given up if its file cannot be opened, or holds a real message outside an echo area.
bool sdm_store_hwm(SdmAreaData& area);

}  // namespace velmora
