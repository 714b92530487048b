// The scan of one area.
#pragma once

#include "ctlc/area_reader.h"
#include "scan/context.h"

namespace velmora::scan {

/// Extends or rebuilds the scan file of a *.msg area. A Vortel base needs none, and is passed over.
void scan_area(ScanContext& context, const MsgArea& area);

}  // namespace velmora::scan
