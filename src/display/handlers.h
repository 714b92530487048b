// What MORVEC does for each word of the token table.
#pragma once

#include "display/compilation.h"
#include "display/token_table.h"
#include "display/word_splitter.h"

namespace velmora::display {

struct TokenContext {
  WordSplitter& words;     ///< the rest of the bracket, from which a handler takes its operands
  const FileName& source;  ///< the file that the bracket stands in
  const TokenEntry& row;
  Compilation& compilation;
};

/// Runs the row's handler, or just writes its code.
void compile_token(const TokenContext& token);

}  // namespace velmora::display
