#include "langc/timer.h"

namespace velmora::langc {
namespace {

constexpr i32 kSecond = 100;
constexpr i32 kMinute = 60 * kSecond;
constexpr i32 kHour = 60 * kMinute;

/// A deadline that seems further off than this was set in the hour before.
constexpr i32 kLongestWait = 65536;

constexpr std::chrono::milliseconds kNap(50);

}  // namespace

i32 timer_set(i32 duration, dos::TimeOfDay now) {
  return now.minute % 60 * kMinute + now.second % 60 * kSecond + now.hundredths + duration;
}

bool timer_expired(i32 deadline, dos::TimeOfDay now) {
  i32 time = timer_set(0, now);
  if (time < deadline - kLongestWait) time += kHour;
  return time >= deadline;
}

void timer_wait(i32 duration) {
  const i32 deadline = timer_set(duration);
  while (!timer_expired(deadline)) dos::sleep_for(kNap);
}

}  // namespace velmora::langc
