// Character classes and case as DOS knows them: ASCII alone, whatever the host's locale.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace velmora {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_letter(char c) { return is_upper(c) || is_lower(c); }
constexpr bool is_alnum(char c) { return is_letter(c) || is_digit(c); }
// The range from tab to CR also takes in line feed, vertical tab and form feed.
constexpr bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// A byte above 0x7e fails one of the two bounds, whether `char` is signed or not.
constexpr bool is_punct(char c) { return c > ' ' && c <= '~' && !is_alnum(c); }

constexpr char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string to_upper(std::string_view text) {
  std::string raised(text);
  for (char& c : raised) c = to_upper(c);
  return raised;
}

inline std::string to_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = to_lower(c);
  return lowered;
}

/// Negative, 0 or positive: the order of the lower-cased texts as unsigned bytes.
constexpr int compare_nocase(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    // Without the casts, bytes from 0x80 up would sort before ASCII where `char` is signed.
    // Lowering puts `_` (0x5f) before every letter, as `A` counts as 0x61.
    const int difference =
        static_cast<unsigned char>(to_lower(a[i])) - static_cast<unsigned char>(to_lower(b[i]));
    if (difference != 0) return difference;
  }
  // When one text begins the other, the shorter comes first: `ab` against `ABC` gives -1.
  return static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size());
}

constexpr bool equals_nocase(std::string_view a, std::string_view b) {
  // Unequal lengths settle it without looking at the characters.
  return a.size() == b.size() && compare_nocase(a, b) == 0;
}

constexpr bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  // `substr` stops at the end of a shorter text, whose length then differs from the prefix's. An
  // empty prefix fits any text.
  return equals_nocase(text.substr(0, prefix.size()), prefix);
}

}  // namespace velmora
