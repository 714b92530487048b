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

/// A board with that many areas, and GRALT compiling it: two of them are timed in turns, each run
/// in its own board.
class Compiled {
 public:
  explicit Compiled(std::size_t areas) : areas_(areas) {
    board_.write_text("vel.ctl", control_text(areas));
  }

  /// Each run creates the bases anew. Those of earlier runs are moved aside: deleting them would
  /// slow the next ones' creation.
  Timed creating() {
    return {[this] { compile(); },
            [this] {
              board_.drive.enter("vel");
              if (runs_++ > 0) std::filesystem::rename("msg", std::to_string(runs_));
              board_.make_directory("msg");
            }};
  }

  Timed with_the_bases_there() {
    return {[this] { compile(); }, [this] { board_.drive.enter("vel"); }};
  }

  void check() const {
    require(board_.drive.list("vel/msg").size() == 2 * areas_, "a base for every area");
    require(board_.read("area.dat").size() == kLegacyRecordSize * areas_,
            "a legacy record for each");
  }

 private:
  void compile() const {
    const test::RunOptions drive_c{.environment = {{"VELMORA_DRIVE_C", board_.drive.root()}}};
    require_success(test::run("gralt", {"vel", "-x", "-2a", "-u"}, drive_c));
  }

  std::size_t areas_;
  test::Board board_;
  int runs_ = 0;
};

void measure() {
  Compiled few(500);
  Compiled many(5000);
  const BestTimes creating = best_times_in_turn(many.creating(), few.creating());
  const BestTimes existing =
      best_times_in_turn(many.with_the_bases_there(), few.with_the_bases_there());
  few.check();
  many.check();
  report_ratio("GRALT: 5,000 message areas / 500, creating the bases", creating.seconds,
               creating.yardstick_seconds, 15);
  report_ratio("GRALT: 5,000 message areas / 500, with the bases there", existing.seconds,
               existing.yardstick_seconds, 15);
}

}  // namespace
}  // namespace velmora::bench

int main() { velmora::bench::measure(); }
