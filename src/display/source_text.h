// Display source, taken piece by piece from a file that is read a line at a time.
#pragma once

#include <string>
#include <string_view>

#include "support/stream.h"

namespace velmora::display {

class SourceText {
 public:
  struct Bracket {
    std::string_view inside;
    bool too_long;  ///< or never closed
  };

  explicit SourceText(InStream& input) : input_(input) {}

  bool at_end() { return rest_.empty() && !add_line(); }

  /// True when the text goes on with these characters, which are then taken.
  bool take(std::string_view characters) {
    if (!rest_.starts_with(characters)) return false;
    rest_.remove_prefix(characters.size());
    return true;
  }

  // What these two return is valid until the next call of any kind.

  /// Takes everything before the next bracket or line end.
  std::string_view take_plain();

  /// Takes the rest of a bracket that has been opened. It may go on over several lines.
  Bracket take_bracket();

 private:
  bool add_line();

  InStream& input_;
  std::string line_;
  std::string held_;
  std::string_view rest_;  ///< the end of `held_`
};

}  // namespace velmora::display
