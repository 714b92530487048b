// How the time of each FOLKSHIFT action grows with the number of users.

#include "harness/bytes.h"
#include "harness/temp_drive.h"
#include "measure.h"
#include "support/format.h"

namespace velmora::bench {
namespace {

constexpr std::size_t kUserSize = 460;

// An action to time, with the file it starts from and the size of that file's records. With
// counted_texts, a name is preceded by a byte that gives its length.
struct Action {
  const char* argument;
  const char* source;
  std::size_t record_size;
  bool counted_texts = false;
};

constexpr Action kActions[] = {
    {"-q", "users.bbs", 158, true}, {"-o", "user.dat", 1024},      {"-n", "user.bbs", 180},
    {"-p", "user.bbs", 240},        {"-s", "user.bbs", kUserSize}, {"-l", "user.bbs", kUserSize},
    {"-3", "user.bbs", kUserSize},  {"-d", "user.bbs", kUserSize},
};

std::string source_of(const Action& action, std::size_t users) {
  std::string records;
  for (std::size_t i = 0; i < users; ++i) {
    const std::string name = format_text("Caller %d", i);
    const std::string length = action.counted_texts ? test::byte(name.size()) : "";
    // The name takes the first 72 bytes, its length byte included, and the alias the rest. For -q,
    // Caller 7 becomes the byte 8 and the name, and its alias gets 158 - 72 = 86 bytes.
    records += test::field(length + name, 72);
    records += test::field(format_text("Alias %d", i), action.record_size - 72);
  }
  return records;
}

/// A run of the action on that many users, in a directory of their own, which the run enters.
Timed run_on(const test::TempDrive& drive, const Action& action, std::size_t users) {
  const std::string directory = std::to_string(users);
  drive.make_directory(directory);
  // The source is built once, when the closure is made. Drive and action are held by reference and
  // must outlive the runs.
  return {[&action] { require_success(test::run("folkshift", {action.argument})); },
          [&drive, &action, directory, source = source_of(action, users)] {
            // Most actions read a user.bbs and leave one of another content or layout, so every
            // run starts from an emptied directory and a fresh source.
            drive.enter(directory);
            for (const std::string& name : drive.list(directory))
              drive.remove(directory + '/' + name);
            drive.write(directory + '/' + action.source, source);
          }};
}

void measure() {
  for (const Action& action : kActions) {
    const test::TempDrive drive;
    const BestTimes times =
        best_times_in_turn(run_on(drive, action, 50000), run_on(drive, action, 5000));
    for (const std::size_t users : {50000, 5000}) {
      // Whatever the source's record size, the result has 460 bytes a user: 23,000,000 for 50,000.
      require(drive.read(std::to_string(users) + "/user.bbs").size() == users * kUserSize,
              "every user is there");
    }
    report_ratio(format_text("folkshift %s: 50,000 users / 5,000 users", action.argument),
                 times.seconds, times.yardstick_seconds, 15);
  }
}

}  // namespace
}  // namespace velmora::bench

int main() { velmora::bench::measure(); }
