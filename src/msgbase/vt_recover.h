// Putting a Vortel base right after a writer died, or failed, halfway through a change. The mark
// that tells such a change, and what the next writer makes of it, are stated in vt_recover.cpp.
#pragma once

#include "msgbase/vt_handle.h"

namespace velmora {

/// Before each write of a change under exclusive access; the first one makes the data file longer.
bool vt_mark_unfinished(VtAreaData& area, i64 offset);

/// Once the base header that ends the change is written, and under a caller's lock the index as
/// well: the data file ends at its end of data.
void vt_mark_finished(VtAreaData& area);

/// Before the base header is written under a caller's lock, whose index is written only when the
/// lock ends: the data file stays longer than the end of data that the header gives, and is made so
/// for a header that changes. False, with error 4, when it cannot be, and then the header must not
/// be written.
bool vt_keep_unfinished(VtAreaData& area, bool header_changes);

/// At the beginning of exclusive access. Error 2 for a base that no writer of ours can have left
/// behind, which is left as it is.
bool vt_recover(VtAreaData& area);

/// After a change that failed halfway, still under exclusive access: puts the base right at once,
/// as the next writer would; failing that, leaves it marked for the next writer. The error of the
/// change stays.
bool vt_take_back(VtAreaData& area);

}  // namespace velmora
