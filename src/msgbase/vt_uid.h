// Message numbers and UIDs of a Vortel base. A number is a place in the index, and falls when an
// earlier message is deleted; a UID never changes.
#pragma once

#include "msgbase/vt_handle.h"

namespace velmora {

u32 vt_number_to_uid(AreaHandle* handle, u32 number);
u32 vt_uid_to_number(AreaHandle* handle, u32 uid, UidMatch match);

/// As of the last time that the base header was read.
u32 vt_next_uid(AreaHandle* handle);

/// The index record of a message; error 5 when there is no such message.
bool vt_number_to_record(VtAreaData& area, u32 number, VtIndexRecord& record);

/// `NULL_FRAME` after a failure, and for a message that is being created or replaced.
u32 vt_number_to_frame(VtAreaData& area, u32 number);

/// Finds an open message's record as it is now, and brings its number up to date. Error 5 when it
/// has been deleted.
bool vt_find_record(VtMsgHandle& msg, VtIndexRecord& record);

}  // namespace velmora
