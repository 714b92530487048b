// The `protocol` block, and the protocol file: the external programs that transfer files.
#pragma once

#include <string_view>

#include "support/stream.h"

namespace velmora::ctlc {

struct Compiler;

/// Compiles one block. If it has a name and the run writes the parameter file, it is entered there
/// and added to the protocol file, which the first protocol of a run empties.
void parse_protocol(Compiler& c, InStream& in, std::string_view name);

}  // namespace velmora::ctlc
