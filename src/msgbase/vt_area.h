// Opening, creating, closing and deleting Vortel bases. A path names a base without extension.
#pragma once

#include <string_view>

#include "msgbase/vt_handle.h"

namespace velmora {

AreaHandle* vt_open_area(std::string_view path, AreaMode mode, u16 type);

/// After error 7 the base is still open. After error 4 it is closed, but not all was written.
int vt_close_area(AreaHandle* handle);

void vt_close_all_areas();

bool vt_area_exists(std::string_view path);

/// True when both files were deleted.
bool vt_delete_files(std::string_view path);

}  // namespace velmora
