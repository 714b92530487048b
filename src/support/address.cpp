/*
 * Reads an address from left to right: each part found is stored, and `rest` moves on behind its
 * mark.
 */
#include "support/address.h"

#include "support/strings.h"

namespace velmora {
namespace {

u16 number_at(std::string_view text) { return static_cast<u16>(parse_decimal(text)); }

std::string_view skip(std::string_view text, std::string_view characters, std::size_t from = 0) {
  return text.substr(std::min(text.find_first_not_of(characters, from), text.size()));
}

}  // namespace

void addr_parse_into(std::string_view text, le16& zone, le16& net, le16& node, le16& point) {
  std::string_view rest = text;
  const auto take_part = [&](std::string_view mark, le16& part) {
    const std::size_t at = text.find(mark);
    if (at == std::string_view::npos || rest.empty()) return;
    part = number_at(rest);
    rest = skip(text, mark, at);
  };
  // For "249/106.5" no colon is found, so the zone stays; the slash gives net 249 and leaves
  // "106.5", hence node 106 and point 5.
  take_part(":", zone);
  take_part("/", net);
  // A text like ".5" has no node, so the node keeps its value.
  if (!rest.empty() && !text.starts_with('.')) node = number_at(rest);
  rest = skip(rest, "0123456789");
  if (rest.starts_with('.')) point = number_at(rest.substr(1));
}

}  // namespace velmora
