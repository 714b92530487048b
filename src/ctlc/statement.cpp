#include "ctlc/statement.h"

#include "ctlc/compiler.h"

namespace velmora::ctlc {

KeywordMatch match_keywords(std::string_view keywords, Words line) {
  KeywordMatch match;
  for (Words wanted(keywords); !wanted.empty(); wanted = wanted.after(1), ++match.count) {
    if (wanted.word() != "*" && !is_keyword(line.word(match.count + 1), wanted.word())) {
      return match;
    }
  }
  match.complete = true;
  return match;
}

BlockReader::BlockReader(Compiler& c, InStream& in) : c_(c), in_(in) { ++c_.line_number; }

std::optional<Words> BlockReader::next() {
  // A line is counted only once it is done with, so that messages about it give its number.
  if (std::exchange(line_to_count_, false)) ++c_.line_number;
  for (; !stopped_; ++c_.line_number) {
    const bool has_line = ctl_read_line(c_, in_, line_);
    ctl_cut_comment(line_);
    const Words line(line_);
    stopped_ = !has_line || equals_nocase(line.word(), "end");
    line_to_count_ = !stopped_ && !line.empty();
    if (line_to_count_) return line;
  }
  return std::nullopt;
}

}  // namespace velmora::ctlc
