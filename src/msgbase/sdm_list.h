// The list of the message files in a `*.msg` area, which keeps the area's count and highest number.
// Adding to it may throw std::bad_alloc.
#pragma once

#include "msgbase/sdm_handle.h"

namespace velmora {

inline constexpr u32 kSdmLastNumber = 65535;

/// Reads the directory anew; error 2 when it cannot be searched.
bool sdm_scan(SdmAreaData& area);

/// The listed number that is, follows or precedes the given one; 0 when there is none.
u32 sdm_find(const SdmAreaData& area, u32 number, UidMatch match);

/// The path of a message's file, listed or not.
HookString sdm_file_name(const SdmAreaData& area, u32 number);

/// Makes sure that the next `sdm_list` needs no memory.
void sdm_make_room(SdmAreaData& area);

/// Each does nothing when there is nothing to do.
void sdm_list(SdmAreaData& area, u16 number);
void sdm_unlist(SdmAreaData& area, u16 number);

}  // namespace velmora
