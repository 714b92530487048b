// The areas in the format of version 2.x: AREA.DAT, in which a message area and a file area of one
// name share a record, and its two indexes.
#pragma once

#include <string_view>

#include "support/record.h"

namespace velmora::ctlc {

struct Compiler;

/// Converts the finished area files. Every failure is fatal.
void legacy_export(Compiler& c);

/// The level of version 2.x that comes closest to the class of that level.
u16 class_legacy_level(const Compiler& c, u16 level);

/// A bit for each of the keys 1 to 8 and A to X that follow the '/' of an access string. Any other
/// key is fatal.
u32 acs_lock_bits(const Compiler& c, std::string_view acs);

}  // namespace velmora::ctlc
