// Deny modes and region locks on host descriptors. They are open-file-description locks, so they
// hold between two handles of one process too, and vanish with their holder. Private to this
// folder.
#pragma once

#include <cstdint>
#include <string>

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

/// SHARE's rule for a delete or a rename: no handle, of this process or of another, may hold the
/// file open. While a granted one lives, an open by any handle is a sharing violation, so no node
/// can open the file between the check and the change; it may only find it gone or renamed after.
///
/// What it cannot see: a program that opens files without these locks, handles opened while SHARE
/// was off, and a file system that has no locks. A file that we may not write is closed to
/// newcomers as firmly as any other; one that we may not even read is not asked about, since the
/// host lends no lock without a descriptor: there the host alone decides.
class SoleAccess {
 public:
  /// Without SHARE, everything is granted.
  explicit SoleAccess(const std::string& path);
  ~SoleAccess();
  SoleAccess(const SoleAccess&) = delete;
  SoleAccess& operator=(const SoleAccess&) = delete;

  bool granted() const { return granted_; }

 private:
  int descriptor_ = -1;
  bool granted_ = true;
};

}  // namespace velmora::dos
