// What the DOS layer adds to creating and opening many files in one directory.

#include <fcntl.h>
#include <unistd.h>

#include "harness/temp_drive.h"
#include "measure.h"
#include "support/file.h"
#include "support/format.h"

namespace velmora::bench {
namespace {

constexpr int kFiles = 20000;

void through_the_layer() {
  for (int i = 0; i < kFiles; ++i) {
    const File file(format_text("C:\\Vel\\Area\\%d.MSG", i), kOpenReadWrite | kOpenCreate);
    require(static_cast<bool>(file), "create");
  }
  for (int i = 0; i < kFiles; ++i) {
    const File file(format_text("C:\\VEL\\AREA\\%d.Msg", i), kOpenReadOnly);
    require(static_cast<bool>(file), "open");
  }
}

void bare(const std::string& directory) {
  for (const int flags : {O_RDWR | O_CREAT, O_RDONLY}) {
    for (int i = 0; i < kFiles; ++i) {
      const int descriptor = ::open(format_text("%s/%d.msg", directory, i).c_str(), flags, 0666);
      require(descriptor >= 0 && ::close(descriptor) == 0, "bare open");
    }
  }
}

void measure() {
  const test::TempDrive drive;
  // The files of earlier runs are moved aside: deleting them would slow the next ones' creation.
  int runs = 0;
  const auto fresh_directory = [&] {
    if (runs++ > 0) std::filesystem::rename(drive.path("vel"), drive.path(std::to_string(runs)));
    drive.make_directory("vel/area");
  };
  const std::string directory = drive.path("vel/area");
  const BestTimes times = best_times_in_turn({through_the_layer, fresh_directory},
                                             {[&] { bare(directory); }, fresh_directory});
  report_ratio("DOS layer: create and open 20,000 files / bare system calls", times.seconds,
               times.yardstick_seconds, 3);
}

}  // namespace
}  // namespace velmora::bench

int main() { velmora::bench::measure(); }
