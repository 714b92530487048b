#include "support/strings.h"

#include <cstring>
#include <limits>

namespace velmora {
namespace {

constexpr std::size_t kNowhere = std::string_view::npos;

bool in_range(char c, u8 low, u8 high) {
  return static_cast<u8>(c) >= low && static_cast<u8>(c) <= high;
}

}  // namespace

std::optional<std::string_view> str_wordptr(std::string_view text, std::string_view delimiters,
                                            int n) {
  if (n < 1) return std::nullopt;
  std::size_t start = text.find_first_not_of(delimiters);
  for (; n > 1 && start != kNowhere; --n) {
    start = text.find_first_not_of(delimiters, text.find_first_of(delimiters, start));
  }
  if (start == kNowhere) return std::nullopt;
  return text.substr(start);
}

std::string_view str_word(std::string_view text, std::string_view delimiters, int n) {
  const std::string_view rest = str_wordptr(text, delimiters, n).value_or("");
  return rest.substr(0, rest.find_first_of(delimiters));
}

std::size_t str_getword(std::string_view source, std::string& word, std::string_view delimiters,
                        int n) {
  const std::string_view found = str_word(source, delimiters, n);
  const std::size_t position =
      found.empty() ? 0 : static_cast<std::size_t>(found.data() - source.data());
  word = found;
  return position;
}

std::string& str_capitalise(std::string& text) {
  bool inside_word = false;
  for (char& c : text) {
    c = inside_word ? to_lower(c) : to_upper(c);
    inside_word = is_alnum(c);
  }
  return text;
}

void str_strip_trailing(std::string& text, char c) {
  if (text.ends_with(c)) text.pop_back();
}

std::string& str_add_trailing(std::string& text, char c) {
  if (!text.ends_with(c)) text += c;
  return text;
}

std::string_view str_trim_end(std::string_view text, std::string_view characters) {
  const std::size_t last = text.find_last_not_of(characters);
  return text.substr(0, last == kNowhere ? 0 : last + 1);
}

std::optional<std::size_t> str_find_bounded(std::string_view buffer, std::string_view pattern) {
  if (pattern.empty()) return 0;
  std::size_t matched = 0;
  for (std::size_t at = 0; at < buffer.size(); ++at) {
    if (buffer[at] != pattern[matched]) matched = 0;
    if (buffer[at] == pattern[matched] && ++matched == pattern.size()) return at + 1 - matched;
  }
  return std::nullopt;
}

void str_copy_bounded(std::span<char> destination, std::string_view source) {
  if (destination.empty()) return;
  const std::size_t length = until_nul(source).copy(destination.data(), destination.size() - 1);
  std::ranges::fill(destination.subspan(length), '\0');
}

void str_copy_overlap(char* destination, const char* source) {
  std::memmove(destination, source, std::strlen(source) + 1);
}

std::optional<std::size_t> str_last_of(std::string_view text, std::string_view set) {
  const std::size_t at = text.find_last_of(set);
  return at != kNowhere ? std::optional(at) : std::nullopt;
}

bool str_is_dbcs(std::string_view text) {
  return text.size() >= 2 && in_range(text[0], 0x81, 0xFE) &&
         (in_range(text[1], 0x40, 0x7E) || in_range(text[1], 0xA1, 0xFE));
}

std::optional<std::size_t> str_find_nocase(std::string_view text, std::string_view pattern) {
  const auto matches_at = [&](std::size_t start) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (str_is_dbcs(text.substr(start + i)) || str_is_dbcs(pattern.substr(i)) ||
          to_lower(text[start + i]) != to_lower(pattern[i])) {
        return false;
      }
    }
    return true;
  };
  for (std::size_t at = 0; at < text.size() && pattern.size() <= text.size() - at;
       at += str_is_dbcs(text.substr(at)) ? 2U : 1U) {
    if (matches_at(at)) return at;
  }
  return std::nullopt;
}

i64 parse_decimal(std::string_view text) {
  constexpr i64 kLargest = std::numeric_limits<i64>::max();
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  i64 value = 0;
  for (; !text.empty() && is_digit(text.front()); text.remove_prefix(1)) {
    const int digit = text.front() - '0';
    value = value > (kLargest - digit) / 10 ? kLargest : value * 10 + digit;
  }
  return negative ? -value : value;
}

}  // namespace velmora
