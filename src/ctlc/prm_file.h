// The parameter file as it is built: its defaults, its string heap, and writing it out.
#pragma once

#include <string_view>

#include "support/record.h"

namespace velmora::ctlc {

struct Compiler;

inline constexpr u16 kDefaultBaudLimit = 1200;
inline constexpr u16 kDefaultCarrierMask = 0x80;
inline constexpr u32 kDefaultMsgSizeLimit = 8192;

/// In front of the name of a display file: the board runs a script instead.
inline constexpr char kScriptMark = ':';

/// Gives the record its defaults and the heap its empty string.
void prm_init(Compiler& c);

/// The text at a heap offset. Texts never move, so it is valid for the whole run.
std::string_view prm_text(const Compiler& c, u16 offset);

/// The offset of a text, which may be a stored one or the end of one. A full heap is fatal.
u16 prm_heap_add(Compiler& c, std::string_view text, bool capitalise);

enum class NameForm : bool { kText, kFileName };

/// Stores a text without its trailing blanks. A relative file name gets the system path in front,
/// and any file name is fatal while there is no system path.
u16 prm_heap_name(Compiler& c, std::string_view text, NameForm form);

/// Stores a directory, capitalised and with a closing backslash, and warns if it is missing.
u16 prm_heap_path(Compiler& c, std::string_view text);

/// Gives their defaults to the texts that no statement has set.
void prm_fill_defaults(Compiler& c);

/// Writes <base>.prm; only warns when a section that it needs was not seen.
void prm_write(const Compiler& c, std::string_view base);

}  // namespace velmora::ctlc
