// The `menu` block, and the menu file that each one becomes.
#pragma once

#include <string_view>

#include "support/stream.h"

namespace velmora::ctlc {

struct Compiler;

/// Compiles one block and, if the run writes menus, writes it under each of the names.
void parse_menu(Compiler& c, InStream& in, std::string_view names);

}  // namespace velmora::ctlc
