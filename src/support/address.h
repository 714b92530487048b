// Mail-network addresses: zone:net/node.point.
#pragma once

#include <string_view>

#include "support/record.h"

namespace velmora {

struct NodeAddr {
  le16 zone;
  le16 net;
  le16 node;
  le16 point;

  bool operator==(const NodeAddr&) const = default;
};
static_assert(sizeof(NodeAddr) == 8);

/// Takes from the text just the parts that it has ("249/106", ".5"). The others keep their values,
/// so a short form can be read on top of defaults.
void addr_parse_into(std::string_view text, le16& zone, le16& net, le16& node, le16& point);

inline void addr_parse(std::string_view text, NodeAddr& address) {
  addr_parse_into(text, address.zone, address.net, address.node, address.point);
}

inline void addr_parse_parts(std::string_view text, le16& zone, le16& net, le16& node,
                             le16& point) {
  addr_parse_into(text, zone, net, node, point);
}

}  // namespace velmora
