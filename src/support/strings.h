// Words, searches and numbers in text. Case and character classes are in dos/ascii.h.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dos/ascii.h"
#include "support/record.h"

namespace velmora {

// A word is a run of characters that are not delimiters. Words count from 1.

/// The text from the first character of word n on; none when there is no such word.
std::optional<std::string_view> str_wordptr(std::string_view text, std::string_view delimiters,
                                            int n);

/// Word n; empty when there is no such word.
std::string_view str_word(std::string_view text, std::string_view delimiters, int n);

/// Copies word n, and returns its position in the source (0 when there is no such word).
std::size_t str_getword(std::string_view source, std::string& word, std::string_view delimiters,
                        int n);

/// Lowers every character that follows a letter or digit and raises all others: "O'Neil-Smith".
std::string& str_capitalise(std::string& text);

/// Removes the last character, if it is `c`.
void str_strip_trailing(std::string& text, char c);

/// Appends `c`, unless the text ends in it.
std::string& str_add_trailing(std::string& text, char c);

/// The text without the run of these characters that it ends in.
std::string_view str_trim_end(std::string_view text, std::string_view characters);

/// Where the pattern occurs in the buffer; both may hold NULs. The search never steps back, so it
/// misses "aab" in "aaab". The bytes of every parameter file depend on that: do not improve it.
std::optional<std::size_t> str_find_bounded(std::string_view buffer, std::string_view pattern);

/// Copies as much of the source as fits before a terminator, and zero-fills the rest.
void str_copy_bounded(std::span<char> destination, std::string_view source);

/// Moves a string with its terminator; the two may overlap.
void str_copy_overlap(char* destination, const char* source);

/// The position of the last character that is in the set.
std::optional<std::size_t> str_last_of(std::string_view text, std::string_view set);

/// True when the text begins with a double-byte (Big5) character.
bool str_is_dbcs(std::string_view text);

/// Where the pattern first occurs without regard to case. Double-byte characters never match.
std::optional<std::size_t> str_find_nocase(std::string_view text, std::string_view pattern);

/// The decimal conversion of the whole suite: white space, a sign, then digits up to the first
/// other character; no digits give 0. A field takes the low bits, by a cast. Only a number beyond
/// 64 bits is not exact: it gives the largest one.
i64 parse_decimal(std::string_view text);

}  // namespace velmora
