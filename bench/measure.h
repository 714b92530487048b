// What the benchmarks share: timing, and one way to print a figure beside its target.
#pragma once

#include <functional>
#include <string_view>

#include "harness/process.h"

namespace velmora::bench {

/// Something to time, and what must be done before each run of it, untimed.
struct Timed {
  std::function<void()> work;
  std::function<void()> prepare = [] {};
};

struct BestTimes {
  double seconds;
  double yardstick_seconds;
};

/// The best runs of a work and of its yardstick, timed in turns, at least three of each and as many
/// as fit into five seconds: a slow spell of a shared machine then falls on both alike, and cannot
/// make the one look faster or slower than the other.
BestTimes best_times_in_turn(const Timed& work, const Timed& yardstick);

/// Prints how many times as long as the yardstick something took, beside the most that it may.
void report_ratio(std::string_view what, double seconds, double yardstick_seconds, double target);

void report_memory(std::string_view what, long peak_kib, long target_mib);

/// Ends the benchmark when its work went wrong: the time of a failed run means nothing.
void require(bool condition, std::string_view what);
test::RunResult require_success(test::RunResult result);

}  // namespace velmora::bench
