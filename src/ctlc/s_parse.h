// The control-file reader: the statements of the top level, each of which is complete in itself or
// opens a block that another module reads.
#pragma once

#include <string_view>

namespace velmora::ctlc {

struct Compiler;

/// Compiles one control file, with the files that it includes.
void ctl_parse_file(Compiler& c, std::string_view name);

}  // namespace velmora::ctlc
