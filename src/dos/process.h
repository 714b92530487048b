// The process as a DOS program expects to find it.
#pragma once

namespace velmora::dos {

/// Called first in every program. Afterwards a write that fails is an error result, never the end
/// of the process, console output cannot land in a data file, a stop signal can be held off
/// (signals.h), and running out of memory can always be reported: false when memory is already too
/// short for that.
bool prepare_process();

/// Makes sure that the process may hold this many files; returns how many of them it may.
int raise_handle_limit(int wanted);

}  // namespace velmora::dos
