/*
 * Cuts display source into plain text and brackets, reading a further line only when the text in
 * hand runs out. `rest_` is a view of the untaken end of `held_`, and the pieces handed out are
 * views of the same string, so a new line makes them stale.
 */
#include "display/source_text.h"

#include "display/token_table.h"

namespace velmora::display {
namespace {

/// A bracket is too long once this many characters follow its opening, the closing one included.
constexpr std::size_t kTokenLimit = kLongestBracket + 2;

}  // namespace

std::string_view SourceText::take_plain() {
  std::string_view plain = rest_.substr(0, rest_.find('['));
  if (plain.ends_with('\n')) plain.remove_suffix(1);
  rest_.remove_prefix(plain.size());
  return plain;
}

SourceText::Bracket SourceText::take_bracket() {
  std::size_t close = rest_.substr(0, kTokenLimit).find(']');
  while (close == std::string_view::npos && rest_.size() < kTokenLimit && add_line()) {
    close = rest_.substr(0, kTokenLimit).find(']');
  }
  // With `red]` ahead, `close` is 3: `red` is returned and four characters are taken. A `close` of
  // 1998 is the last that fits.
  const std::string_view inside = rest_.substr(0, std::min(close, kTokenLimit - 1));
  rest_.remove_prefix(std::min(inside.size() + 1, rest_.size()));
  return {inside, close >= kTokenLimit - 1};
}

bool SourceText::add_line() {
  if (!input_.read_line(line_)) return false;
  if (rest_.empty()) {
    held_.swap(line_);
  } else {
    // What is left of `rest_` tells how much of `held_` has been taken; only that much goes.
    held_.erase(0, held_.size() - rest_.size()).append(line_);
  }
  rest_ = held_;
  return true;
}

}  // namespace velmora::display
