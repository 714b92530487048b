#include "msgbase/name_hash.h"

#include "dos/ascii.h"

namespace velmora {

u32 vt_name_hash(std::string_view name) {
  constexpr u32 kTopNibble = 0xF0000000;
  constexpr u32 kLow31Bits = 0x7FFFFFFF;
  u32 hash = 0;
  for (const char c : until_nul(name)) {
    // A byte of 0x80 and above counts as negative.
    hash = (hash << 4U) + static_cast<u32>(static_cast<i8>(to_lower(c)));
    hash |= (hash & kTopNibble) >> 24U;
  }
  return hash & kLow31Bits;
}

}  // namespace velmora
