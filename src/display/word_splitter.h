// The words of a bracket, in lower case. The dispatcher and the handlers take them in turn.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dos/ascii.h"

namespace velmora::display {

class WordSplitter {
 public:
  enum class Comma : bool { kDelimits, kBelongsToWord };

  /// The text must outlive the use of its words.
  void start(std::string_view text) {
    typed_ = text;
    if (lowered_.size() < text.size()) lowered_.resize(text.size());
    std::ranges::transform(text, lowered_.begin(), [](char c) { return to_lower(c); });
    rest_ = {lowered_.data(), text.size()};
  }

  /// None at the end of the bracket; never an empty word.
  std::optional<std::string_view> next(Comma comma = Comma::kDelimits) {
    const auto delimits = [comma](char c) {
      return c == ' ' || c == '\t' || c == '\n' || c == ';' ||
             (c == ',' && comma == Comma::kDelimits);
    };
    const auto first = std::ranges::find_if_not(rest_, delimits);
    const auto last = std::find_if(first, rest_.end(), delimits);
    if (first == last) return std::nullopt;
    rest_ = {last == rest_.end() ? last : last + 1, rest_.end()};
    return std::string_view(first, last);
  }

  /// Drops the rest of the bracket.
  void finish() { rest_ = {}; }

  /// One of the words in the case that the source has it in.
  std::string_view as_typed(std::string_view word) const {
    return typed_.substr(static_cast<std::size_t>(word.data() - lowered_.data()), word.size());
  }

 private:
  std::string_view typed_;
  std::string lowered_;
  std::string_view rest_;
};

}  // namespace velmora::display
