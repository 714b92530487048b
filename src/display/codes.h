// The bytes of a compiled display file: one stream of text and codes, with no header or trailer.
// The token table has every code; those that the programs build themselves are named here.
#pragma once

#include <algorithm>
#include <string_view>

#include "dos/ascii.h"
#include "support/record.h"

namespace velmora::display {

/// True for a byte that stands for itself. Every other byte begins a code.
constexpr bool is_text(char c) {
  return static_cast<u8>(c) >= ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline constexpr std::string_view kLineEnd = "\r\n";

/// The board stops reading at this byte.
inline constexpr char kEndOfFile = '\x1a';

// The families of codes, by their first byte.
inline constexpr std::string_view DispOpSingle = "\x01\x02\x03\x04\x05\x07\x08\x0b\x0c";
inline constexpr char DispOpValue = '\x06';     ///< a user's or the system's value
inline constexpr char DispOpControl = '\x0f';   ///< then a letter
inline constexpr char DispOpPriv = '\x10';      ///< privilege and access tests
inline constexpr char DispOpScreen = '\x16';    ///< colours and the cursor
inline constexpr char DispOpExtended = '\x17';  ///< then one to three code bytes
inline constexpr char DispOpRepeat = '\x19';    ///< then a byte, and how often it is shown

inline constexpr std::string_view kCodeClearScreen = "\x0c";
inline constexpr std::string_view kCodeQuit = "\x0f\x51";
inline constexpr std::string_view kCodeAttribute = "\x16\x01";  ///< then an attribute form
inline constexpr std::string_view kCodeBlink = "\x16\x02";
inline constexpr std::string_view kCodeUp = "\x16\x03";
inline constexpr std::string_view kCodeDown = "\x16\x04";
inline constexpr std::string_view kCodeLeft = "\x16\x05";
inline constexpr std::string_view kCodeRight = "\x16\x06";
inline constexpr std::string_view kCodeClearLine = "\x16\x07";
inline constexpr std::string_view kCodeLocate = "\x16\x08";          ///< then row and column
inline constexpr std::string_view kCodeRepeatSequence = "\x16\x19";  ///< then n, n bytes, a count
inline constexpr std::string_view kCodeIfKeys = "\x17\x6b\x49";      ///< then keys and a blank
inline constexpr std::string_view kCodeIfNotKeys = "\x17\x6b\x4e";

// A jump's operand is the offset of its target, in decimal digits.
inline constexpr std::string_view kCodeGoto = "\x0f\x56";
inline constexpr std::size_t kJumpDigits = 5;
inline constexpr std::size_t kMaxJumpTarget = 99999;
inline constexpr std::string_view kUnknownTarget = "?????";

/// A test of the caller's level is `DispOpPriv`, one of these, and the level's first character.
enum class LevelTest : char {
  kBelow = 'B',
  kEqual = 'Q',
  kFile = 'F',
  kLine = 'L',
  kExclude = 'X',
};

/// The first operand of a time test. These are also the `op_id`s of the six short comparison words.
enum class Comparison : u8 {
  kGreater = 1,
  kLess,
  kEqual,
  kNotEqual,
  kGreaterOrEqual,
  kLessOrEqual,
};

// An attribute is that of the PC's text screen, except that blinking has a code of its own.
inline constexpr unsigned kForegroundBits = 0x0F;
inline constexpr unsigned kBrightBit = 0x08;
inline constexpr unsigned kBackgroundShift = 4;
inline constexpr unsigned kAttributeBits = 0x7F;  ///< all that a reader takes from either form
inline constexpr unsigned kAttributeHighBit = 0x80;
inline constexpr unsigned kDefaultAttribute = 7;

/// Comes before the attribute in the escaped form. The plain form is the attribute alone.
inline constexpr char kAttributeEscape = '\x10';

/// From this working value on, the plain form is used: its byte is no control character.
inline constexpr unsigned kFirstPlainAttribute = 0xA0;

constexpr char plain_attribute(unsigned value) {
  return static_cast<char>(value - kAttributeHighBit);
}

/// Where compiled bytes go: a binary `OutStream`, for one.
template <class T>
concept ByteSink = requires(T& out) {
  out.put(char{});
  out.write(std::string_view{});
};

/// Writes the whole code that sets an attribute. The working value may carry bits above the seven.
void write_attribute(ByteSink auto& out, unsigned value) {
  out.write(kCodeAttribute);
  if (value >= kFirstPlainAttribute) {
    out.put(plain_attribute(value));
  } else {
    out.put(kAttributeEscape);
    out.put(static_cast<char>(value | kAttributeHighBit));
  }
}

/// Writes a level test. The level is named by its first character, in either case.
void write_level_test(ByteSink auto& out, LevelTest test, char level) {
  out.put(DispOpPriv);
  out.put(static_cast<char>(test));
  out.put(to_upper(level));
}

inline constexpr std::size_t kShortestRun = 4;
inline constexpr std::size_t kLongestRun = 255;

/// Writes any number of equal bytes, as repeat codes where that is shorter.
void write_run(ByteSink auto& out, char byte, std::size_t count) {
  while (count >= kShortestRun) {
    const std::size_t length = std::min(count, kLongestRun);
    count -= length;
    // No count may look like the end of a line or of the file.
    const bool unsafe = length == '\n' || length == '\r' || length == kEndOfFile;
    if (unsafe) out.put(byte);
    out.put(DispOpRepeat);
    out.put(byte);
    out.put(static_cast<char>(unsafe ? length - 1 : length));
  }
  for (; count != 0; --count) out.put(byte);
}

/// The equal bytes that a text, which is not empty, begins with.
constexpr std::string_view first_run(std::string_view text) {
  return text.substr(0, text.find_first_not_of(text.front(), 1));
}

/// Where the first run that is worth a repeat code begins; the text's size when there is none.
constexpr std::size_t find_run(std::string_view text) {
  for (std::size_t at = 0; at + kShortestRun <= text.size(); ++at) {
    // Only a run reads the same when it is shifted by one.
    const std::string_view front(&text[at], kShortestRun - 1);
    if (front == std::string_view(&text[at + 1], front.size())) return at;
  }
  return text.size();
}

/// Writes text, with repeat codes for its runs.
void write_with_runs(ByteSink auto& out, std::string_view text) {
  while (!text.empty()) {
    const std::size_t start = find_run(text);
    if (start != 0) out.write(text.substr(0, start));
    if (start == text.size()) return;
    const std::string_view run = first_run(text.substr(start));
    write_run(out, run.front(), run.size());
    text.remove_prefix(start + run.size());
  }
}

}  // namespace velmora::display
