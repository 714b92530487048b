// Recognises the codes of a compiled display file, and how far they reach. Any bytes can be read.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "display/token_table.h"
#include "support/stream.h"

namespace velmora::display {

/// A view onto a compiled file that moves from its start to its end.
class CodeWindow {
 public:
  explicit CodeWindow(InStream& input) : input_(input) { refill(); }

  /// The bytes from the position on: enough for any code, unless the file ends first.
  std::string_view ahead() const { return ahead_; }
  std::size_t position() const { return position_; }

  /// True when `ahead` runs to the end of the file.
  bool holds_the_rest() const { return !input_.peek(); }

  void advance(std::size_t count) {
    position_ += count;
    ahead_.remove_prefix(count);
    if (ahead_.size() < kLongestWithOperands) refill();
  }

 private:
  /// A repeated sequence: its code, the length, 255 bytes and the count.
  static constexpr std::size_t kLongestWithOperands = kCodeRepeatSequence.size() + 1 + 255 + 1;

  void refill();

  InStream& input_;
  std::string held_;
  std::string_view ahead_;  ///< the end of `held_`
  std::size_t position_ = 0;
};

enum class CodeKind : u8 {
  kAttribute,  ///< in either form; the attribute is in the last byte
  kToken,      ///< a code of the token table, with its operands
  kLevelTest,  ///< one that is spelt with a suffix
  kRest,       ///< more of the keys or the access text of the code before, which the board reads
               ///< on in past the most that a word of the source holds; `row` is that code's
  kRaw,        ///< a byte that begins no code, a code that the file ends in the middle of, a
               ///< jump whose target is no number, or a byte that the board reads with one that
               ///< begins no code
};

struct Code {
  CodeKind kind;
  std::string_view bytes;           ///< all of it; never empty
  const TokenEntry* row = nullptr;  ///< for a token, whole or cut short

  /// Of a token.
  std::string_view operands() const { return bytes.substr(row->code.size()); }
};

/// The code at the front of the bytes, which must begin with one that is not text.
Code read_code(std::string_view bytes);

/// Reads the codes of a file in order. The bytes that the board takes with one that begins no code
/// begin no code of their own that reaches past them: such a byte is read alone.
class CodeReader {
 public:
  /// The code at the position, at the front of the bytes, which must begin with one that is not
  /// text.
  Code read(std::size_t position, std::string_view bytes);

  /// True at a byte that the board takes with one before it that began no code.
  bool taken_with_raw(std::size_t position) const { return position < raw_end_; }

  /// True where the board reads on in the keys or the access text of the code before. What is read
  /// there is the `kRest` of that code, though it begins with text.
  bool reads_on_at(std::size_t position) const {
    return open_row_ != nullptr && position == reading_on_at_;
  }

 private:
  Code read_on(std::size_t position, std::string_view bytes);

  /// Notes where the board reads on in the text of a code, if it does.
  void note_reading_on(const Code& code, std::string_view text, std::size_t position,
                       std::string_view bytes);

  std::size_t raw_end_ = 0;
  const TokenEntry* open_row_ = nullptr;  ///< of the code whose text the board reads on in
  std::size_t reading_on_at_ = 0;
};

/// The bytes before the first that does not belong.
std::string_view leading(std::string_view bytes, auto belongs) {
  return {bytes.begin(), std::ranges::find_if_not(bytes, belongs)};
}

/// The jumps among the bytes of a repeated sequence, which the board plays as codes of their own:
/// the index in the sequence's code at which each begins, those of a sequence inside it included.
std::vector<std::size_t> jumps_in_sequence(const Code& sequence);

/// An access test's text, without the byte that ends it.
std::string_view access_text(std::string_view operands);

/// Null when the letter is no `LevelTest`.
const LevelSuffix* find_level_suffix(char letter);

}  // namespace velmora::display
