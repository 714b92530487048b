// KIVETT's rebuild of a large area, beside merely reading the header of every message.

#include "harness/bytes.h"
#include "harness/temp_drive.h"
#include "measure.h"
#include "scan/control_file.h"
#include "support/format.h"

namespace velmora::bench {
namespace {

using test::field;

constexpr int kMessages = 20000;
constexpr int kUsers = 20000;

std::string user_name(int number) { return format_text("Caller %d", number); }

void write_users(const test::TempDrive& drive) {
  std::string users;
  for (int i = 0; i < kUsers; ++i) {
    // A user takes 72 + 388 = 460 bytes, the name first.
    users += field(user_name(i), 72) + field(format_text("Alias %d", i), 388);
  }
  drive.write("vel/user.bbs", users);
}

/// Every other message is to a user. Gives the names of the files.
std::vector<std::string> write_messages(const test::TempDrive& drive, std::string_view extension) {
  const std::string text(800, 'x');
  std::vector<std::string> names;
  for (int i = 1; i <= kMessages; ++i) {
    names.push_back(format_text("large/%d.%s", i, extension));
    // Counts down through the users: message 2 is to Caller 19998 and message 20,000 to Caller 0.
    // There must be at least as many users as messages, or the numbers would turn negative.
    const std::string to = i % 2 == 0 ? user_name(kUsers - i) : "All";
    // The fields before the text add up to 36 + 36 + 72 + 46 = 190 bytes, just what head is told
    // to read.
    drive.write("vel/" + names.back(), field("Sender", 36) + field(to, 36) + field("Subject", 72) +
                                           field("01 Jan 95  10:20:30", 46) + text);
  }
  return names;
}

void measure(std::string_view extension) {
  const test::TempDrive drive;
  drive.write("vel/vel.ctl", test::kBoardSections + test::msg_area_block("large", "*.MSG"));
  // The file names given to head are relative to this directory, whereas the drive's own paths go
  // on starting with vel/.
  drive.enter("vel");
  require_success(test::run("gralt", {"vel", "-u"}));
  write_users(drive);
  std::vector<std::string> head_args = write_messages(drive, extension);
  head_args.insert(head_args.begin(), "-qc190");

  long peak_kib = 0;
  const BestTimes times = best_times_in_turn(
      {[&] {
        // Keeps the highest peak of all runs, not that of the fastest.
        peak_kib =
            std::max(peak_kib, require_success(test::run("kivett", {"-pvel", "-c"})).peak_kib);
      }},
      {[&] { require_success(test::run_host("head", head_args)); }});
  // 4 bytes and then 40 for each of the 10,000 messages to a user, 400,004 in all; those to All
  // add nothing.
  require(drive.read("vel/large/scanfile.dat").size() == 4 + 40 * kMessages / 2, "scan file");

  const std::string what = format_text("KIVETT: 20,000 *.%s files, 20,000 users", extension);
  report_ratio(what + " / head -qc190", times.seconds, times.yardstick_seconds, 3);
  report_memory(what, peak_kib, 64);
}

}  // namespace
}  // namespace velmora::bench

int main() {
  // The two rounds differ only in the letter case of the files' extension.
  velmora::bench::measure("msg");
  velmora::bench::measure("MSG");
}
