// From lines to statements: comments, '@' prefixes, continuation lines and the directives.
#pragma once

#include "langc/compilation.h"

namespace velmora::langc {

/// Reads one statement and carries it out. False when the main source has ended.
bool lc_read_statement(Compilation& c);

}  // namespace velmora::langc
