// The string heaps: starting them, filing each string in the current one, and their limits.
#pragma once

#include <string_view>

#include "langc/compilation.h"

namespace velmora::langc {

// What a heap statement begins with.
inline constexpr char kSystemHeapMark = ':';
inline constexpr char kUserHeapMark = '=';

/// Ends the current heap and starts the next.
void lc_heap_statement(Compilation& c, std::string_view statement);

/// A string that comes before the first heap is checked and dropped.
void lc_define_string(Compilation& c, std::string_view statement, StatementFlags flags);

/// Fatal when the current heap has been given too many strings. Called as each heap ends.
void lc_check_heap(Compilation& c);

}  // namespace velmora::langc
