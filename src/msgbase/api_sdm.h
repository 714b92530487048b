// The driver for `*.msg` areas: a directory with a file for each message, named by its number,
// which is also its UID. Most of its operations clear `mapi_error` when they succeed.
#pragma once

#include <string_view>

#include "msgbase/sdm_handle.h"

namespace velmora {

/// Every mode but `kOpen` makes a directory that is missing.
AreaHandle* sdm_open_area(std::string_view name, AreaMode mode, u16 type);

bool sdm_area_exists(std::string_view name);

}  // namespace velmora
