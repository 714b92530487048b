// Taking a string definition apart, and turning its value into the text that is stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "langc/compilation.h"

namespace velmora::langc {

/// Takes the name and the '=' off the front of a definition. None, after an error, without '='.
std::optional<StringName> lc_parse_name(Compilation& c, std::string_view& statement);

/// Takes an identifier off the front of the text, and appends what it was defined as.
void lc_expand_ident(Compilation& c, std::string_view& text, std::string& value);

/// The quoted parts and the identifiers' values, joined. Escapes are still as they were written.
std::string lc_collect_value(Compilation& c, std::string_view text);

/// An escape that the end of the value cuts off makes do with what is there.
std::string lc_unescape(std::string_view value);

/// Puts run codes for runs of equal bytes, control characters excepted.
std::string lc_rle_pack(std::string_view text);

/// Ends the run: the language has more text than a language file holds.
[[noreturn]] void lc_text_overflow(Compilation& c);

}  // namespace velmora::langc
