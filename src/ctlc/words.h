// A control-file line as words, and tables that give words their meaning.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

#include "support/strings.h"

namespace velmora::ctlc {

inline constexpr std::string_view kWordDelimiters = " \t\n";

/// The text from the first character of word n on; empty when there is no such word.
inline std::string_view ctl_rest_of_line(std::string_view line, std::string_view delimiters,
                                         int n) {
  return str_wordptr(line, delimiters, n).value_or("");
}

/// The text without the blanks and tabs that it ends in.
inline std::string_view ctl_strip_blanks(std::string_view text) {
  return str_trim_end(text, " \t");
}

/// A view of a line, or of its end. Words count from 1, and one that is missing is empty.
class Words {
 public:
  explicit Words(std::string_view text) : text_(text) {}

  bool empty() const { return rest().empty(); }
  std::string_view word(int n = 1) const { return str_word(text_, kWordDelimiters, n); }
  /// From word n to the end of the line, as written.
  std::string_view rest(int n = 1) const { return ctl_rest_of_line(text_, kWordDelimiters, n); }
  /// What follows the first `count` words.
  Words after(int count) const { return Words(rest(count + 1)); }

  /// The low bits of the number that word n begins with.
  template <class T = u16>
  T number(int n = 1) const {
    return static_cast<T>(parse_decimal(word(n)));
  }

 private:
  std::string_view text_;
};

/// True when the word is the keyword, in any case, or one of several: "colour|color".
inline bool is_keyword(std::string_view word, std::string_view keywords) {
  for (;;) {
    const std::size_t bar = keywords.find('|');
    if (equals_nocase(word, keywords.substr(0, bar))) return true;
    if (bar == std::string_view::npos) return false;
    keywords.remove_prefix(bar + 1);
  }
}

/// A row of a table of words.
template <class T>
struct Keyword {
  std::string_view name;  ///< as for `is_keyword`
  T value;
};

/// The value of the first row that has the word.
template <class T, std::size_t N>
std::optional<T> keyword_value(const Keyword<T> (&table)[N], std::string_view word) {
  for (const Keyword<T>& row : table) {
    if (is_keyword(word, row.name)) return row.value;
  }
  return std::nullopt;
}

}  // namespace velmora::ctlc
