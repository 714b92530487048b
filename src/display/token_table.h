// The vocabulary of display source: every word that may stand in square brackets, with its code.
#pragma once

#include <array>
#include <string_view>

#include "display/codes.h"

namespace velmora::display {

/// What a word needs beyond its code. Each program binds its own operations to these kinds.
enum class Handler : u8 {
  kNone,
  kOn,
  kComment,
  kInclude,
  kCopy,
  kLabel,
  kGoto,
  kComparison,
  kIfTime,
  kSetPriv,
  kMsgAttr,
  kMenuCmd,
  kAccess,
  kAccessFile,
  kFg,
  kBg,
  kBright,
  kDim,
  kSteady,
  kSave,
  kLoad,
  kRestore,
  kTextSize,
  kRepeat,
  kRepeatSeq,
  kLocate,
};

inline constexpr int kNoRow = -1;
inline constexpr i16 kNoColour = -1;
inline constexpr std::size_t kOperatorCount = 13;
inline constexpr std::size_t kLongestCode = 4;

/// The most characters that a bracket of the source holds between `[` and `]`. The compiler reads
/// no more of a bracket into its buffer of 2000, which also takes the `]`.
inline constexpr std::size_t kLongestBracket = 1998;

struct TokenEntry {
  std::string_view name;
  i16 op_id = 0;           ///< 1 to 13 for a comparison word
  i16 colour = kNoColour;  ///< 0 to 15 for a colour word
  std::string_view code;   ///< empty for a word that acts only while compiling
  Handler handler = Handler::kNone;
};

/// The words in the order of their names, and a last row that is no word.
extern const std::array<TokenEntry, 273> kTokenTable;

inline const TokenEntry& tok_row(int row) { return kTokenTable[static_cast<std::size_t>(row)]; }

/// The row of a lower-case word, or `kNoRow`.
int tok_find_name(std::string_view word);

/// The first row with just this code, or `kNoRow`. No code is the beginning of another.
int tok_find_code(std::string_view code);

/// The row of each comparison word, at its `op_id` less one.
using OpIndex = std::array<int, kOperatorCount>;
OpIndex tok_init_op_index();

/// The bracket that sets an attribute, of which the low seven bits count: "[yellow on blue]".
std::string_view colour_bracket(unsigned attribute);

/// Words that are not in the table: a level's first character and a suffix, as in `sbelow`.
struct LevelSuffix {
  std::string_view name;
  LevelTest test;
};
inline constexpr LevelSuffix kLevelSuffixes[] = {
    {"below", LevelTest::kBelow}, {"equal", LevelTest::kEqual},    {"file", LevelTest::kFile},
    {"line", LevelTest::kLine},   {"xclude", LevelTest::kExclude},
};

}  // namespace velmora::display
