// The owners of message areas, as GRALT records them in the tracking database "TRK" of the
// working directory. A run that is stopped while it writes the area tree is undone by the next:
// before its first change a run keeps a copy of the tree as it was, and removes the copy only once
// every change of the run is on the disk. A run that finds a copy puts it back first.
#pragma once

#include <string_view>

namespace velmora::ctlc {

struct Compiler;

/// What a run knows of the tracking database.
struct TrackingState {
  bool checked = false;    ///< a creation cut short has been mended, and the trees counted
  bool writable = false;   ///< owners may be recorded
  bool copy_kept = false;  ///< the area tree as it was before the run is in the copy
  bool failed = false;     ///< what needs the operator has been reported; the run ends with 1
};

/// Puts back the area tree that a stopped run left a copy of. Every run does this first.
void owners_put_back(Compiler& c);

/// Gives the area its owner, unless it has that one already.
void owner_record(Compiler& c, std::string_view area, std::string_view owner);

/// Once the run's owners are on the disk, removes the copy.
void owners_finish(Compiler& c);

}  // namespace velmora::ctlc
