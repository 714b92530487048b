// KIVETT's command line, with the toss logs that it names.
#pragma once

#include "scan/context.h"
#include "support/program.h"

namespace velmora::scan {

/// Sets the flags, the selection and the file names. Unless it is to be kept, the toss log read
/// last is deleted here, so that whatever is tossed during the scan starts a new one.
void parse_command_line(ScanContext& context, Args args);

}  // namespace velmora::scan
