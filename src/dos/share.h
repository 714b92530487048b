// Deny modes and region locks on host descriptors. They are open-file-description locks, so they
// hold between two handles of one process too, and vanish with their holder. Private to this
// folder.
#pragma once

#include <cstdint>

#include "dos/file.h"

namespace velmora::dos {

struct Region {
  std::int64_t offset = 0;
  std::int64_t length = 0;

  bool operator==(const Region&) const = default;
  bool overlaps(const Region& other) const {
    return offset < other.offset + other.length && other.offset < offset + length;
  }
};

/// Announces a descriptor's mode to all others; false when it clashes with one of theirs.
bool claim_mode(int descriptor, OpenMode mode);

bool lock_region(int descriptor, Region region);
bool unlock_region(int descriptor, Region region);

/// True when another descriptor holds a lock on some byte of the region.
bool locked_by_another(int descriptor, Region region);

}  // namespace velmora::dos
