// The local date and time, and waiting.
#pragma once

#include <chrono>
#include <ctime>

namespace velmora::dos {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

TimeOfDay time_of_day();

/// A moment as the clock on the wall shows it, and the way back.
std::tm local_time(std::time_t moment);
std::time_t moment_of(std::tm local);

void sleep_for(std::chrono::milliseconds duration);

}  // namespace velmora::dos
