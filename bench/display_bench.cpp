// Each of the four display programs on 20 MB of input, against `gzip -1` on the same file.

#include <random>

#include "harness/temp_drive.h"
#include "measure.h"
#include "support/format.h"

namespace velmora::bench {
namespace {

constexpr std::size_t kInputSize = 20'000'000;

/// Makes up screens, the same ones in every run.
class Author {
 public:
  /// Shaded blocks in many colours, with cursor moves between them.
  std::string art_line() {
    std::string line = one_in(25) ? format_text("\x1b[%d;1H", 1 + below(24)) : "";
    for (int stroke = 0; stroke < 16; ++stroke) {
      line += format_text("\x1b[%d;3%d", below(2), below(8));
      line += one_in(3) ? format_text(";4%dm", below(8)) : "m";
      if (one_in(6)) line += format_text("\x1b[%dC", 1 + below(9));
      if (one_in(8)) line += pick(kWords);
      line.append(1 + below(one_in(4) ? 12 : 3), pick(kBlocks));
    }
    return line + "\r\n";
  }

  /// Prose and rules, with a few tokens on every line.
  std::string bulletin_line() {
    if (one_in(12)) return "[cyan]" + std::string(40 + below(39), '-') + "\r\n";
    std::string line;
    for (int word = 0; word < 12; ++word) line.append(one_in(5) ? pick(kTokens) : pick(kWords));
    return line + "\r\n";
  }

 private:
  static constexpr char kBlocks[] = {' ', '\xb0', '\xb1', '\xb2', '\xdb', '\xdc', '\xdf', '\xc4'};
  static constexpr const char* kWords[] = {
      "the ",   "board ", "is ",    "open ",  "all ",  "night, ", "new ",      "files ",
      "every ", "week. ", "Leave ", "mail ",  "for ",  "sysop ",  "callers ",  "may ",
      "read ",  "and ",   "post ",  "areas ", "with ", "9600 ",   "Welcome! ", "modem ",
  };
  static constexpr const char* kTokens[] = {
      "[white]",
      "[yellow on blue]",
      "[gray]",
      "[lightred blink]",
      "[user]",
      "[remain]",
      "[locate 12 40]",
      "[ge normal/ab]",
      "[iftime ge 18:00]",
      "[menu_cmd msg_reply]",
      "[cleol]",
      "[[",
  };

  std::size_t below(std::size_t limit) { return random_() % limit; }
  bool one_in(std::size_t odds) { return below(odds) == 0; }
  template <class T, std::size_t N>
  T pick(const T (&choices)[N]) {
    return choices[below(N)];
  }

  std::mt19937 random_;
};

std::string lines_of(std::string (Author::*line)(), std::size_t size) {
  Author author;
  std::string text;
  while (text.size() < size) text += (author.*line)();
  return text;
}

/// What a program makes of a file, repeated up to the size of an input.
std::string converted(const test::TempDrive& drive, const std::string& program,
                      const std::string& input) {
  require_success(test::run(program, {input, "converted.tmp"}));
  const std::string once = drive.read("converted.tmp");
  std::string text;
  while (text.size() < kInputSize) text += once;
  return text;
}

void compare(const std::string& program, const std::string& input, std::string_view content) {
  const BestTimes times =
      best_times_in_turn({[&] {
                           require_success(test::run(program, {input, "out.tmp"}));
                         }},
                         {[&] {
                           require_success(test::run_host("gzip", {"-1", "-k", "-f", input}));
                         }});
  report_ratio(format_text("%s: 20 MB of %s / gzip -1", program, content), times.seconds,
               times.yardstick_seconds, 1);
}

void measure() {
  const test::TempDrive drive;
  drive.write("art.ans", lines_of(&Author::art_line, kInputSize));
  drive.write("news.qsf", lines_of(&Author::bulletin_line, kInputSize));

  // A sample is far longer than gzip's window, so repeating it gives gzip nothing.
  drive.write("sample.ans", lines_of(&Author::art_line, kInputSize / 50));
  drive.write("sample.qsf", lines_of(&Author::bulletin_line, kInputSize / 50));
  drive.write("art.qsf", converted(drive, "pixtran", "sample.ans"));
  drive.write("art.bbs", converted(drive, "pixblit", "sample.ans"));
  drive.write("news.bbs", converted(drive, "morvec", "sample.qsf"));

  compare("morvec", "news.qsf", "bulletins");
  compare("morvec", "art.qsf", "art");
  compare("cevrom", "news.bbs", "bulletins");
  compare("cevrom", "art.bbs", "art");
  compare("pixtran", "art.ans", "art");
  compare("pixblit", "art.ans", "art");
}

}  // namespace
}  // namespace velmora::bench

int main() { velmora::bench::measure(); }
