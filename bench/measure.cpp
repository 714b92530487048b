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
constexpr std::chrono::seconds kLeastTime{3};  // longer than the slow spells of a shared machine
constexpr double kKibPerMib = 1024;

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

double best_time(const std::function<void()>& work, const std::function<void()>& prepare) {
  // What the setup wrote goes to the disk now, not while the work is timed.
  require_success(test::run_host("sync", {}));
  std::chrono::duration<double> best(std::numeric_limits<double>::max());
  const auto enough = std::chrono::steady_clock::now() + kLeastTime;
  for (int run = 0; run < kLeastRuns || std::chrono::steady_clock::now() < enough; ++run) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min<decltype(best)>(best, std::chrono::steady_clock::now() - start);
  }
  return best.count();
}

void report_ratio(std::string_view what, double seconds, double yardstick_seconds, double target) {
  const double ratio = seconds / yardstick_seconds;
  std::printf("%-62s %6.2f x    at most %4.1f  %-6s  (%.3f s / %.3f s)\n",
              std::string(what).c_str(), ratio, target, verdict(ratio <= target), seconds,
              yardstick_seconds);
  std::fflush(stdout);
}

void report_memory(std::string_view what, long peak_kib, long target_mib) {
  const double mib = static_cast<double>(peak_kib) / kKibPerMib;
  std::printf("%-62s %6.1f MiB    under %4ld  %s\n", std::string(what).c_str(), mib, target_mib,
              verdict(mib < static_cast<double>(target_mib)));
  std::fflush(stdout);
}

void require(bool condition, std::string_view what) {
  if (!condition) throw std::runtime_error("benchmark failed: " + std::string(what));
}

test::RunResult require_success(test::RunResult result) {
  if (result.status != 0) require(false, result.out + result.err);
  return result;
}

}  // namespace velmora::bench
