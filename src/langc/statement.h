// From lines to statements: comments, '@' prefixes, continuation lines and the directives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "langc/compilation.h"

namespace velmora::langc {

/// The main source, then the files that it includes at any depth. Nothing is compiled or reported.
std::vector<std::string> list_sources(std::string_view main_source);

/// Reads one statement and carries it out. False when the main source has ended.
bool lc_read_statement(Compilation& c);

}  // namespace velmora::langc
