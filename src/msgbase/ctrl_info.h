// Control information: the kludge lines that lead a message's text, kept apart from its body.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "msgbase/hooks.h"
#include "support/address.h"

namespace velmora {

inline constexpr char kKludgeMark = '\x01';

/// Kludges without line ends, each led by `kKludgeMark`.
using CtrlInfo = HookString;

/// Takes the kludge lines off the front of a text, which is left holding the body. None, like the
/// next, when memory runs out.
std::optional<CtrlInfo> mapi_text_to_ctrl(std::string_view& text);

/// The kludges as lines of a text.
std::optional<HookString> mapi_ctrl_to_text(std::string_view ctrl);

/// A kludge, from its name on. None unless the name's first occurrence begins one.
std::optional<HookString> mapi_get_kludge(std::string_view ctrl, std::string_view name);

/// Removes every kludge that begins with the name.
void mapi_remove_kludge(CtrlInfo& ctrl, std::string_view name);

u16 mapi_count_kludges(std::string_view ctrl);

/// Moves the zones and points of the INTL, FMPT and TOPT kludges into the addresses. An INTL kludge
/// that names other nodes stays where it is.
void mapi_apply_addr_kludges(CtrlInfo& ctrl, NodeAddr& origin, NodeAddr& destination);

/// Blanks the control characters before the terminator.
std::span<char> mapi_blank_ctrl_chars(std::span<char> text);

/// Release a result before its owner goes.
inline void mapi_free_ctrl(std::optional<CtrlInfo>& ctrl) { ctrl.reset(); }
inline void mapi_free_text(std::optional<HookString>& text) { text.reset(); }

}  // namespace velmora
