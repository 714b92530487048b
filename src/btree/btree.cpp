// The two diagnostic walks over a whole B-tree. Neither stops at a node that cannot be read.

#include "btree/btree.h"

#include "support/console.h"

namespace velmora {
namespace {

// Short keys are zero-filled to the slot size, so the text is cut at the first zero byte.
std::string_view key_text(ConstBytes key) { return until_nul(text_of(key)); }

}  // namespace

/// A node that is met twice, or deeper than a tree can be, counts as one that cannot be read.
bool BTree::visit(BtNode& node, u32 nn, std::size_t level, Visited& visited) const {
  // load_node must come before visited[nn]: it refuses numbers from next_node_ up, which is the
  // size that validate and print give `visited`.
  if (level >= kMaxTreeDepth || !load_node(node, nn) || visited[nn]) return false;
  visited[nn] = true;
  return true;
}

bool BTree::validate() {
  if (!open_) return false;
  return guarded([&] {
    Visited visited(next_node_);
    return _validate(header_.nnHead, 0, {}, visited);
  });
}

// `upper` is the nearest separator to the right of this subtree, and is empty along the right edge
// of the tree. With root keys 10 and 20, child 0 is held to 10, child 1 to 20 and child 2 to
// nothing. It views a key in a calling frame's node, which outlives this call.
bool BTree::_validate(u32 nn, std::size_t level, ConstBytes upper, Visited& visited) {
  if (nn == 0) return true;
  BtNode node(*this);
  if (!visit(node, nn, level, visited)) {
    velmora::print("_validate: can't get_node for %d\n", nn);
    return false;
  }
  // The root is exempt, as it may hold a single key. A short node is reported without changing the
  // result.
  if (level != 0 && node.uiKeys < min_keys()) {
    velmora::print("Error!  Node %d has too few keys! (has=%d, required=%d)\n", nn, node.uiKeys,
                   min_keys());
  }
  bool in_order = true;
  for (u16 i = 0; i < node.uiKeys; ++i) {
    // Keys equal to the bound pass, since duplicates can be inserted.
    if (upper.empty() || compare_(node.key(i), upper) <= 0) continue;
    velmora::print("Error!  Key #%ld in node 0x%02lx (\"%s\") is larger than key \"%s\"!\n", i, nn,
                   key_text(node.key(i)), key_text(upper));
    in_order = false;
  }
  for (u16 i = 0; i <= node.uiKeys; ++i) {
    const ConstBytes bound = i < node.uiKeys ? node.key(i) : upper;
    // The recursive call stands to the left of &&, so the remaining subtrees are still walked
    // after a fault.
    in_order = _validate(node.child(i), level + 1, bound, visited) && in_order;
  }
  return in_order;
}

u32 BTree::print(OutStream& stream) {
  if (!open_) return 0;
  Visited visited(next_node_);
  return _print(header_.nnHead, 0, 0, stream, visited);
}

// Returns the number of keys in the subtree, to which an unreadable node adds 0: a root with 2
// keys over three leaves of 3 gives 11.
u32 BTree::_print(u32 nn, u32 parent, std::size_t level, OutStream& stream, Visited& visited) {
  if (nn == 0) return 0;
  BtNode node(*this);
  if (!visit(node, nn, level, visited)) {
    stream.print("_print: can't get_node\n");
    return 0;
  }
  stream.print("Node %04lx - Level %d (%d keys) (parent=%04x)\n", nn, level, node.uiKeys, parent);
  for (u16 i = 0; i < node.uiKeys; ++i) {
    stream.print("  Key: %s;  Child: %04lx\n", key_text(node.key(i)), node.child(i));
  }
  stream.print("                          Child: %04lx\n", node.child(node.uiKeys));

  u32 keys = node.uiKeys;
  for (u16 i = 0; i <= node.uiKeys; ++i) {
    keys += _print(node.child(i), nn, level + 1, stream, visited);
  }
  // Only the outermost call holds the full sum.
  if (level == 0) {
    stream.print("Total nodes under level %d = %d\n", level, keys);
    console_flush();
  }
  return keys;
}

}  // namespace velmora
