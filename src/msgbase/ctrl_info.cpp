/*
 * Splits the kludge lines off the front of a message text, keeps them as one string with a mark
 * before each, and turns that string back into lines. Lookups want the mark directly before the
 * name, and removal closes the gaps in place. The address kludges are parsed before they are
 * removed, because the parsed views point into the very string that removal rewrites.
 */
#include "msgbase/ctrl_info.h"

#include "msgbase/driver.h"
#include "support/strings.h"

namespace velmora {
namespace {

using namespace std::string_view_literals;

/// The one kludge whose line has no mark.
constexpr std::string_view kAreaKludge = "AREA:";
constexpr std::string_view kLineEnds = "\r\n\x8D";
// The `sv` suffix keeps the NUL in the set; a plain literal would end before it.
constexpr std::string_view kKludgeEnds = "\r\n\x8D\0"sv;

/// The text from a position on, which may lie beyond its end.
std::string_view from(std::string_view text, std::size_t position) {
  // A failed search gives `npos`, which the minimum turns into an empty view where `substr` alone
  // would throw.
  return text.substr(std::min(position, text.size()));
}

std::string_view past_line_ends(std::string_view text) {
  return from(text, text.find_first_not_of(kLineEnds));
}

std::string_view up_to_mark(std::string_view ctrl) {
  return ctrl.substr(0, ctrl.find(kKludgeMark));
}

std::optional<std::string_view> find_kludge(std::string_view ctrl, std::string_view name) {
  const std::size_t at = ctrl.find(name);
  // Only the first occurrence counts: a name that turns up earlier inside another kludge's value
  // gives none. The test for 0 keeps `at - 1` in range.
  if (at == std::string_view::npos || at == 0 || ctrl[at - 1] != kKludgeMark) return std::nullopt;
  return up_to_mark(ctrl.substr(at));
}

/// What follows a kludge's name and the blank after it.
std::optional<std::string_view> find_value(std::string_view ctrl, std::string_view name) {
  const std::optional<std::string_view> kludge = find_kludge(ctrl, name);
  if (!kludge) return std::nullopt;
  return from(*kludge, name.size() + 1);
}

bool is_same_node(const NodeAddr& a, const NodeAddr& b) {
  return a.net == b.net && a.node == b.node;
}

void apply_zones(CtrlInfo& ctrl, NodeAddr& origin, NodeAddr& destination) {
  const std::optional<std::string_view> addresses = find_value(ctrl, "INTL");
  if (!addresses) return;
  NodeAddr named_destination = destination;
  NodeAddr named_origin = origin;
  addr_parse(*addresses, named_destination);
  // The destination comes first: in "INTL 2:5020/1 1:234/5" the origin is what follows the first
  // blank. Without a blank, both cuts give an empty text.
  addr_parse(from(from(*addresses, addresses->find(' ')), 1), named_origin);
  // Zones are left out of the comparison, since they are what the kludge supplies.
  if (!is_same_node(named_destination, destination) || !is_same_node(named_origin, origin)) return;
  destination = named_destination;
  origin = named_origin;
  mapi_remove_kludge(ctrl, "INTL");
}

void apply_point(CtrlInfo& ctrl, std::string_view name, NodeAddr& address) {
  if (const std::optional<std::string_view> point = find_value(ctrl, name)) {
    address.point = static_cast<u16>(parse_decimal(*point));
    mapi_remove_kludge(ctrl, name);
  }
}

}  // namespace

std::optional<CtrlInfo> mapi_text_to_ctrl(std::string_view& text) {
  return mapi_allocating([&] {
    std::optional<CtrlInfo> ctrl(std::in_place);
    std::string_view rest = past_line_ends(text);
    while (rest.starts_with(kKludgeMark) || rest.starts_with(kAreaKludge)) {
      // "AREA:TEST\r\x01PID: x\rHi" becomes "\x01AREA:TEST\x01PID: x" and leaves "Hi": the area
      // line gains the mark that it lacks in a text.
      if (rest.starts_with(kKludgeMark)) rest.remove_prefix(1);
      const std::string_view kludge = rest.substr(0, rest.find_first_of(kKludgeEnds));
      ctrl->append(1, kKludgeMark).append(kludge);
      rest = past_line_ends(rest.substr(kludge.size()));
    }
    // Set only after the last append, so that running out of memory leaves the caller's text as it
    // was.
    text = rest;
    return ctrl;
  });
}

std::optional<HookString> mapi_ctrl_to_text(std::string_view ctrl) {
  return mapi_allocating([&] {
    std::optional<HookString> text(std::in_place);
    // Whatever stands before the first mark is dropped, and a lone mark at the end gives no line.
    for (auto rest = from(until_nul(ctrl), ctrl.find(kKludgeMark)); rest.size() > 1;) {
      const std::string_view kludge = up_to_mark(rest.substr(1));
      if (!kludge.starts_with(kAreaKludge)) text->push_back(kKludgeMark);
      text->append(kludge).push_back('\r');
      rest.remove_prefix(1 + kludge.size());
    }
    return text;
  });
}

std::optional<HookString> mapi_get_kludge(std::string_view ctrl, std::string_view name) {
  return mapi_allocating(
      [&] { return std::optional<HookString>(find_kludge(until_nul(ctrl), name)); });
}

void mapi_remove_kludge(CtrlInfo& ctrl, std::string_view name) {
  std::size_t kept = 0;
  bool removing = false;
  for (std::size_t at = 0; at < ctrl.size(); ++at) {
    // Each mark decides anew whether the bytes up to the next one stay. `kept` never passes `at`,
    // so the name is compared with bytes that have not been overwritten.
    if (ctrl[at] == kKludgeMark) removing = from(ctrl, at + 1).starts_with(name);
    if (!removing) ctrl[kept++] = ctrl[at];
  }
  ctrl.resize(kept);
}

u16 mapi_count_kludges(std::string_view ctrl) {
  return static_cast<u16>(std::ranges::count(until_nul(ctrl), kKludgeMark));
}

void mapi_apply_addr_kludges(CtrlInfo& ctrl, NodeAddr& origin, NodeAddr& destination) {
  // The zones go first because this step replaces whole addresses, points included.
  apply_zones(ctrl, origin, destination);
  apply_point(ctrl, "FMPT", origin);
  apply_point(ctrl, "TOPT", destination);
}

std::span<char> mapi_blank_ctrl_chars(std::span<char> text) {
  // The cast matters where `char` is signed: bytes from 0x80 up would be negative there and would
  // be blanked too.
  const auto is_control = [](char c) { return static_cast<u8>(c) < ' '; };
  std::replace_if(text.begin(), std::ranges::find(text, '\0'), is_control, ' ');
  return text;
}

}  // namespace velmora
