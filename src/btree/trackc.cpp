/*
 * Asks for enough handles before opening a database, and hands it out only if it opened.
 */
#include "btree/trackc.h"

#include <new>

#include "support/system.h"

namespace velmora {
namespace {

constexpr int kHandlesWanted = 40;

}  // namespace

TrackHandle trk_open(std::string_view base, bool create) {
  sys_raise_handles(kHandlesWanted);
  TrackHandle track(new (std::nothrow) Track);
  if (track && !track->open(base, create)) track.reset();
  return track;
}

bool trk_close(TrackHandle& track) {
  // Moving first leaves the caller's handle null even when closing fails.
  const TrackHandle ending = std::move(track);
  return !ending || ending->close();
}

}  // namespace velmora
