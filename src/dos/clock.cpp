/*
 * Converts between moments of the system clock and the host's local time, and suspends the calling
 * thread.
 */
#include "dos/clock.h"

#include <thread>

namespace velmora::dos {

TimeOfDay time_of_day() {
  using Hundredths = std::chrono::duration<int, std::centi>;
  const auto now = std::chrono::system_clock::now();
  // Rounding down keeps the hundredths from 0 to 99. Both parts come from one reading, so they
  // belong to the same second.
  const auto second = std::chrono::floor<std::chrono::seconds>(now);
  const std::tm local = local_time(std::chrono::system_clock::to_time_t(second));
  return {local.tm_hour, local.tm_min, local.tm_sec,
          std::chrono::floor<Hundredths>(now - second).count()};
}

std::tm local_time(std::time_t moment) {
  std::tm local{};
  ::localtime_r(&moment, &local);
  return local;
}

std::time_t moment_of(std::tm local) {
  local.tm_isdst = -1;  // whatever was in force on that day
  // `mktime` also brings fields that are out of range into order: 32 January becomes 1 February.
  return std::mktime(&local);
}

void sleep_for(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

}  // namespace velmora::dos
