// The name hash of the message, area and user indexes.
#pragma once

#include <string_view>

#include "support/record.h"

namespace velmora {

/// 31 bits, without regard to ASCII case. The board stores these values: not a bit may change.
u32 vt_name_hash(std::string_view name);

}  // namespace velmora
