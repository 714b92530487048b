#include "dos/share.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace velmora::dos {
namespace {

// A handle announces its mode by shared locks on marker bytes that no DOS file can reach: a pair
// for what it does and a pair for what it denies, each "read" first and "write" second.
constexpr std::int64_t kAccessMarkers = std::int64_t{1} << 40;
constexpr std::int64_t kDenyMarkers = kAccessMarkers + 2;
/// Every handle holds at least one of them, and every open takes one.
constexpr Region kAllMarkers{kAccessMarkers, 4};

Region markers(std::int64_t pair, Access access) {
  return {pair + (reads(access) ? 0 : 1), (reads(access) ? 1 : 0) + (writes(access) ? 1 : 0)};
}

flock request_for(short type, Region region) {
  return {.l_type = type, .l_whence = SEEK_SET, .l_start = region.offset, .l_len = region.length};
}

bool set_lock(int descriptor, short type, Region region) {
  if (region.length == 0) return true;  // to the host, that would be "all the rest"
  flock request = request_for(type, region);
  return ::fcntl(descriptor, F_OFD_SETLK, &request) == 0;
}

/// False only when another program's lock is in the way: a file system that has no locks at all
/// must not keep us from opening its files.
bool announce(int descriptor, Region region) {
  return set_lock(descriptor, F_RDLCK, region) || (errno != EAGAIN && errno != EACCES);
}

}  // namespace

bool claim_mode(int descriptor, OpenMode mode) {
  // Announce first and look second, so that of two rivals at least one sees the other.
  return announce(descriptor, markers(kAccessMarkers, mode.access)) &&
         announce(descriptor, markers(kDenyMarkers, mode.deny)) &&
         !locked_by_another(descriptor, markers(kDenyMarkers, mode.access)) &&
         !locked_by_another(descriptor, markers(kAccessMarkers, mode.deny));
}

bool lock_region(int descriptor, Region region) {
  if (set_lock(descriptor, F_WRLCK, region)) return true;
  // DOS lets a reader lock, where the host has only a shared lock for it. That is as good, as long
  // as nobody else has one.
  if (errno != EBADF || !set_lock(descriptor, F_RDLCK, region)) return false;
  if (!locked_by_another(descriptor, region)) return true;
  unlock_region(descriptor, region);
  return false;
}

bool unlock_region(int descriptor, Region region) { return set_lock(descriptor, F_UNLCK, region); }

bool locked_by_another(int descriptor, Region region) {
  if (region.length == 0) return false;
  flock request = request_for(F_WRLCK, region);
  return ::fcntl(descriptor, F_OFD_GETLK, &request) == 0 && request.l_type != F_UNLCK;
}

SoleAccess::SoleAccess(const std::string& path) {
  if (!share_loaded()) return;
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  descriptor_ = ::open(path.c_str(), O_RDWR | kFlags);
  // A read-only file, for a user who is not allowed to write it.
  if (descriptor_ < 0) descriptor_ = ::open(path.c_str(), O_RDONLY | kFlags);
  if (descriptor_ < 0) return;
  // A write lock on the markers keeps every open from announcing its mode. A descriptor open for
  // reading alone may only share them; but every open looks for a lock on the deny markers of what
  // it does, so that turns it away too, once announced before we look, as in `claim_mode`.
  if (set_lock(descriptor_, F_WRLCK, kAllMarkers)) return;
  if (errno == EBADF) {
    granted_ = announce(descriptor_, kAllMarkers) && !locked_by_another(descriptor_, kAllMarkers);
  } else {
    granted_ = errno != EAGAIN && errno != EACCES;
  }
}

SoleAccess::~SoleAccess() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace velmora::dos
