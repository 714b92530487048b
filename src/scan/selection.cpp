/*
 * Walks the area data file and hands each chosen area to `scan_area` as it is read. The selection
 * entries are tried in their order; an area that none of them names is judged by its type flags. A
 * data file that cannot be opened or read ends the run.
 */
#include "scan/selection.h"

#include <new>

#include "scan/scan_area.h"
#include "support/program.h"

namespace velmora::scan {
namespace {

/// The flags that must all be set for an area with these attributes to be scanned.
unsigned area_types(u16 attr) {
  // An area with both `kAreaEcho` and `kAreaConf` needs both flags; `kLocalAreas` counts only when
  // none of the three bits is set.
  unsigned types = 0;
  if ((attr & kAreaEcho) != 0) types |= kEchoAreas;
  if ((attr & kAreaNet) != 0) types |= kMatrixAreas;
  if ((attr & kAreaConf) != 0) types |= kConfAreas;
  return types != 0 ? types : kLocalAreas;
}

bool is_marked(std::string_view entry, char mark, std::string_view text) {
  return entry.starts_with(mark) && equals_nocase(entry.substr(1), text);
}

}  // namespace

bool scan_area_selected(const ScanContext& context, const MsgArea& area) {
  const std::string_view name = area.name();
  const std::string_view tag = area.text(area.record.o_tag);
  for (const std::string& entry : context.select) {
    if (is_marked(entry, kExclusionMark, name)) return false;
    if (is_marked(entry, kTagMark, tag) || equals_nocase(entry, name)) return true;
  }
  return context.has(area_types(area.record.attr));
}

void scan_all_areas(ScanContext& context) {
  const auto file = area_open(context.area_data_name, AreaKind::kMessage);
  if (!file) fatal("\nError opening area data file %s!\n", context.area_data_name);
  const auto search = area_find_open(*file, "", 0);
  if (!search) throw std::bad_alloc();

  for (MsgArea area; area_find_next(*search, area, false) == 0;) {
    if (scan_area_selected(context, area)) scan_area(context, area);
  }
  // Checked after the walk, so the areas read before the damage have been through the scan by
  // then.
  if (search->damaged) fatal("\nError reading area data file %s!\n", context.area_data_name);
}

}  // namespace velmora::scan
