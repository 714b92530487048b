// Putting a Vortel base right after a writer died halfway through a change.
//
// A change under exclusive access makes the data file longer than its end of data before it writes
// anything else, and cuts it back once the base header that ends the change has been written; under
// a caller's lock, whose index is written back only when the lock ends, once that is done. A
// writer that gets exclusive access, with SHARE loaded, and finds the file too long has the base to
// itself, so the one that made the change is gone; it rebuilds the two chains, the index and the
// counts from the frames themselves before it does its own work:
// - a frame of type 0 holds a whole message, since its header is written after its contents: it is
//   kept, even one that no index record names yet (a first write that is finished) or none names
//   any more (a deletion that is taken back). Beyond the end of data, only one that carries its UID
//   is: a node that links its new frame before it fills it leaves zeros there when it dies;
// - a frame of type 1 is free, even one that an index record still names (a trim that is finished);
// - a frame of type 3 is still being replaced when the message's record names no frame, as its
//   writer leaves it between the open and the first write; it stays as it is. Else it is freed when
//   a frame of type 0 holds the same message, and is a message again when none does;
// - a record without a frame that no frame answers to stays, as a message that was created but
//   never written.
// The index and the message chain follow the UIDs; the free chain follows the offsets.
#pragma once

#include "msgbase/vt_handle.h"

namespace velmora {

/// Before each write of a change under exclusive access; the first one makes the data file longer.
bool vt_mark_unfinished(VtAreaData& area, i64 offset);

/// Once the base header that ends the change is written, and under a caller's lock the index as
/// well: the data file ends at its end of data.
void vt_mark_finished(VtAreaData& area);

/// Before the base header is written under a caller's lock, whose index is written only when the
/// lock ends: the data file stays longer than the end of data that the header gives.
void vt_keep_unfinished(VtAreaData& area);

/// At the beginning of exclusive access. Error 2 for a base that no writer of ours can have left
/// behind, which is left as it is.
bool vt_recover(VtAreaData& area);

}  // namespace velmora
