// A language as it grows in memory while its source is read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/ltf.h"

namespace velmora::langc {

/// The most text that all heaps together may hold, terminators included.
inline constexpr std::size_t kMaxTextBytes = 64000;

struct LangHeap {
  std::string name;
  bool user = false;  ///< scripts find a user heap by its name, the board a system heap by number
  u16 first_number = 0;

  // Positions in the language's text.
  u16 text_start = 0;
  std::vector<u16> primary_pos;
  std::vector<u16> alternate_pos;  ///< by the index of the primary

  u16 pointers() const { return static_cast<u16>(primary_pos.size()); }
  u16 alternates() const { return static_cast<u16>(alternate_pos.size()); }
};

struct Language {
  std::vector<LangHeap> heaps;  ///< strings go into the last one
  std::string text;             ///< of all heaps, one after the other

  u16 primary_count = 0;  ///< in system heaps
  u16 user_count = 0;
  u16 alternate_count = 0;
  u16 longest_text = 0;  ///< with its terminator
};

/// A string's name, and what the mark at its end asks for.
struct StringName {
  std::string_view text;
  bool count_macro = false;  ///< '$': C programs get the bare number too
  bool unpacked = false;     ///< '#': no run codes
};

/// What the '@' prefixes of a definition ask for.
struct StatementFlags {
  bool alternate = false;
  bool script = false;  ///< scripts get the name, as they do for every string of a user heap
};

}  // namespace velmora::langc
