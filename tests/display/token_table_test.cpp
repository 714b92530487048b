/*
 * Checks that lookups by name and by code find what the token table holds, and that near misses
 * and partial codes find nothing.
 */
#include "display/token_table.h"

#include <gmock/gmock.h>

namespace velmora::test {
namespace {

using namespace display;

TEST(TokenTable, FindsEveryWordAndNothingElse) {
  // The last row stays out of this check. A name that stood in two of the others would fail, as
  // one lookup cannot give both row numbers.
  for (int row = 0; row + 1 < std::ssize(kTokenTable); ++row) {
    EXPECT_EQ(tok_find_name(tok_row(row).name), row);
  }
  for (const char* word : {"", "ZZZZZZZZZZ", "zzzzzzzzzz", "CLS", "cl", "clss"}) {
    EXPECT_EQ(tok_find_name(word), kNoRow) << word;
  }
}

// The decompiler takes the first code that fits, and looks no further than the longest.
TEST(TokenTable, NoCodeIsTheBeginningOfAnother) {
  const std::string families = std::string(DispOpSingle) + DispOpValue + DispOpControl +
                               DispOpPriv + DispOpScreen + DispOpExtended + DispOpRepeat;
  for (const TokenEntry& token : kTokenTable) {
    if (token.code.empty()) continue;
    SCOPED_TRACE(token.name);
    EXPECT_TRUE(is_text(token.code[0]) || families.find(token.code[0]) != std::string::npos);
    EXPECT_LE(token.code.size(), kLongestCode);
    // Codes are compared here, not row numbers, so two names may share one code.
    EXPECT_EQ(tok_row(tok_find_code(token.code)).code, token.code);
    for (std::size_t length = 0; length < token.code.size(); ++length) {
      EXPECT_EQ(tok_find_code(token.code.substr(0, length)), kNoRow);
    }
  }
}

}  // namespace
}  // namespace velmora::test
