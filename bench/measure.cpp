/*
 * Keeps the shortest time of each of two jobs run alternately and judges the first by its ratio to
 * the second, so a target holds on fast and slow machines alike. A missed target only changes the
 * printed verdict. Failed work throws instead, so no figure is printed for it unless a caller
 * catches that.
 */
#include "measure.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace velmora::bench {
namespace {

constexpr int kLeastRuns = 3;
// Longer than the slow spells of a shared machine, which were seen to last four seconds.
constexpr std::chrono::seconds kLeastTime{5};
constexpr double kKibPerMib = 1024;

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

BestTimes best_times_in_turn(const Timed& work, const Timed& yardstick) {
  // What the setup wrote goes to the disk now, not while the work is timed.
  require_success(test::run_host("sync", {}));
  // The clock starts after the preparation, which keeps its cost out of the figure.
  const auto time = [](const Timed& timed, std::chrono::duration<double>& best) {
    timed.prepare();
    const auto start = std::chrono::steady_clock::now();
    timed.work();
    best = std::min<std::chrono::duration<double>>(best, std::chrono::steady_clock::now() - start);
  };
  std::chrono::duration<double> best_work(std::numeric_limits<double>::max());
  std::chrono::duration<double> best_yardstick = best_work;
  const auto enough = std::chrono::steady_clock::now() + kLeastTime;
  // Whichever limit is reached last ends the loop: with pairs of 4 s, a third still runs although
  // the five seconds ended during the second. Preparation uses up this time too, and the clock is
  // checked only between pairs, so both sides get equally many runs.
  for (int run = 0; run < kLeastRuns || std::chrono::steady_clock::now() < enough; ++run) {
    time(work, best_work);
    time(yardstick, best_yardstick);
  }
  return {best_work.count(), best_yardstick.count()};
}

void report_ratio(std::string_view what, double seconds, double yardstick_seconds, double target) {
  const double ratio = seconds / yardstick_seconds;
  std::printf("%-62s %6.2f x    at most %4.1f  %-6s  (%.3f s / %.3f s)\n",
              std::string(what).c_str(), ratio, target, verdict(ratio <= target), seconds,
              yardstick_seconds);
  std::fflush(stdout);
}

// The target itself is already too much, unlike in report_ratio: 65,536 KiB is 64.0 MiB and misses
// a target of 64.
void report_memory(std::string_view what, long peak_kib, long target_mib) {
  const double mib = static_cast<double>(peak_kib) / kKibPerMib;
  std::printf("%-62s %6.1f MiB    under %4ld  %s\n", std::string(what).c_str(), mib, target_mib,
              verdict(mib < static_cast<double>(target_mib)));
  std::fflush(stdout);
}

void require(bool condition, std::string_view what) {
  if (!condition) throw std::runtime_error("benchmark failed: " + std::string(what));
}

// Hands the result on, so that a caller can read the peak memory in the same expression.
test::RunResult require_success(test::RunResult result) {
  if (result.status != 0) require(false, result.out + result.err);
  return result;
}

}  // namespace velmora::bench
