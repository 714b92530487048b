// That GRALT's time grows no faster than the number of areas, though their bases share a directory.

#include "ctlc/board.h"
#include "measure.h"
#include "support/format.h"

namespace velmora::bench {
namespace {

constexpr std::size_t kLegacyRecordSize = 1120;

/// Every tenth message area has a file area of its name, for the legacy export to merge it with.
std::string control_text(std::size_t areas) {
  std::string text = test::kMinimalSections + "Access Member\nLevel 30\nEnd\n";
  for (std::size_t i = 0; i < areas; ++i) {
    text += format_text(
        "MsgArea Echo%d\n  ACS Member/A\n  Path C:\\Vel\\Msg\\Echo%d\n  Tag ECHO.%d\n"
        "  Desc Echo number %d\n  Style Pub Echo\n  Renum Max 500\nEnd\n",
        i, i, i, i);
    if (i % 10 == 0) text += format_text("FileArea Echo%d\n  ACS Member\nEnd\n", i);
  }
  return text;
}

struct Times {
  double creating;
  double existing;
};

Times compile_times(std::size_t areas) {
  const test::Board board;
  board.write_text("vel.ctl", control_text(areas));
  const auto compile = [] { require_success(test::run("gralt", {"vel", "-x", "-2a", "-u"})); };
  // The bases of earlier runs are moved aside: deleting them would slow the next ones' creation.
  int runs = 0;
  const auto fresh_directory = [&] {
    if (runs++ > 0) std::filesystem::rename("msg", std::to_string(runs));
    board.make_directory("msg");
  };
  const Times times{best_time(compile, fresh_directory), best_time(compile)};
  require(board.drive.list("vel/msg").size() == 2 * areas, "a base for every area");
  require(board.read("area.dat").size() == kLegacyRecordSize * areas, "a legacy record for each");
  return times;
}

void measure() {
  const Times few = compile_times(500);
  const Times many = compile_times(5000);
  report_ratio("GRALT: 5,000 message areas / 500, creating the bases", many.creating, few.creating,
               15);
  report_ratio("GRALT: 5,000 message areas / 500, with the bases there", many.existing,
               few.existing, 15);
}

}  // namespace
}  // namespace velmora::bench

int main() { velmora::bench::measure(); }
