// A node's statistics file, BBSTATnn.BBS.
#pragma once

#include "support/record.h"

namespace velmora {

/// The start of the file. The board owns the rest.
struct BbStatRecord {
  Reserved<1> before_calls;
  le32 calls;
  Reserved<62> after_calls;
};
static_assert(sizeof(BbStatRecord) == 67);

}  // namespace velmora
