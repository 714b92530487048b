// CEVROM's two passes over a compiled display file. Both take the file apart in the same way, so
// the first finds just the jumps that the second meets.
#pragma once

#include <map>

#include "support/stream.h"

namespace velmora::display {

/// The label number of each offset that is jumped to. Numbers go by the order of the jumps.
using JumpTable = std::map<std::size_t, std::size_t>;

JumpTable build_jump_table(InStream& input);

/// False when the bytes of a jump's code stand nowhere in the input, which is then read to its end.
/// Art holds no jumps, and need not be taken apart twice.
bool may_hold_jumps(InStream& input);

/// Writes the source. Long lines are broken, if asked, with brackets that compile to nothing.
void decompile(InStream& input, const JumpTable& jumps, bool split_lines, OutStream& output);

}  // namespace velmora::display
