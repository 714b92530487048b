// The walk over the message areas, and the choice of those to scan.
#pragma once

#include "ctlc/area_reader.h"
#include "scan/context.h"

namespace velmora::scan {

/// The first selection entry that names the area decides; failing that, the area's type does.
bool scan_area_selected(const ScanContext& context, const MsgArea& area);

void scan_all_areas(ScanContext& context);

}  // namespace velmora::scan
