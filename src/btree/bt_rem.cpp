// Removal from a B-tree: a node left with too few keys borrows from a sibling or merges with it.

#include "btree/btree.h"

namespace velmora {
namespace {

using Side = BtNode::Side;

/// Rotates one key from a node to its sibling, through the separator in their parent.
void move_key(BtNode& to, BtNode& from, BtNode& parent, u16 separator, bool from_right) {
  if (from_right) {
    to.insert(to.uiKeys, parent.key(separator), Side::kRight, from.child(0));
    parent.set_key(separator, from.key(0));
    from.erase(0, Side::kLeft);
  } else {
    to.insert(0, parent.key(separator), Side::kLeft, from.child(from.uiKeys));
    parent.set_key(separator, from.key(from.uiKeys - 1U));
    from.erase(from.uiKeys - 1U, Side::kRight);
  }
}

}  // namespace

bool BTree::remove(ConstBytes key) {
  return start_search() && count_removal(guarded([&] { return remove_first(key); }));
}

bool BTree::remove_at(PaList& path) {
  const auto remove_found = [&] {
    BtNode node(*this);
    const auto i = static_cast<u16>(path.key_index_ - 1);
    if (!read_node(node, path.current_)) return false;
    return i < node.uiKeys ? remove_key(node, path, i) : fail(BtStatus::kReadFailed);
  };
  return start_search() && count_removal(guarded(remove_found));
}

bool BTree::count_removal(bool removed) {
  if (removed && header_.key_count != 0) header_.key_count -= 1;
  return removed;
}

bool BTree::remove_first(ConstBytes key) {
  BtNode node(*this);
  if (!read_node(node, header_.nnHead)) return false;
  PaList path;
  for (;;) {
    u16 i = 0;
    int relation = 1;
    while (i < node.uiKeys && (relation = compare2_(key, node.key(i))) > 0) ++i;
    if (relation == 0) return remove_key(node, path, i);
    if (node.child(i) == 0 || !descend(node, path, i)) return false;
  }
}

bool BTree::remove_key(BtNode& node, PaList& path, u16 i) {
  if (node.child(i + 1U) != 0) return remove_internal(node, path, i);
  node.erase(i, Side::kRight);
  if (node.uiKeys >= min_keys()) return write_node(node);
  return path.at_root() ? shrink_root(node) : rebalance(node, path);
}

/// The next key in order takes the place of one in an inner node, and leaves its own leaf instead.
bool BTree::remove_internal(BtNode& node, PaList& path, u16 i) {
  BtNode leaf = node;
  if (!descend(leaf, path, static_cast<u16>(i + 1))) return false;
  while (leaf.child(0) != 0) {
    if (!descend(leaf, path, 0)) return false;
  }
  if (leaf.uiKeys == 0) return fail(BtStatus::kReadFailed);
  node.set_key(i, leaf.key(0));
  return write_node(node) && remove_key(leaf, path, 0);
}

/// The sibling is the one on the left, unless there is none.
bool BTree::rebalance(BtNode& node, PaList& path) {
  BtNode parent(*this);
  u16 position = 0;
  if (!read_parent(node.nn, path, parent, position)) return false;
  const bool from_right = position == 0;
  const auto separator = static_cast<u16>(from_right ? 0 : position - 1);

  BtNode sibling(*this);
  if (!read_node(sibling, parent.child(from_right ? 1 : separator))) return false;
  const bool is_own_kin =
      sibling.nn == node.nn || sibling.nn == parent.nn || path.holds(sibling.nn);
  if (parent.uiKeys == 0 || is_own_kin) return fail(BtStatus::kReadFailed);

  if (sibling.uiKeys > min_keys()) return borrow_keys(node, sibling, parent, separator, from_right);
  return from_right ? merge_nodes(node, sibling, parent, path, separator)
                    : merge_nodes(sibling, node, parent, path, separator);
}

bool BTree::borrow_keys(BtNode& node, BtNode& sibling, BtNode& parent, u16 separator,
                        bool from_right) {
  const int fair_share = (node.uiKeys + sibling.uiKeys) / 2;
  while (node.uiKeys < fair_share) move_key(node, sibling, parent, separator, from_right);
  return write_node(parent) && write_node(node) && write_node(sibling);
}

bool BTree::merge_nodes(BtNode& left, BtNode& right, BtNode& parent, PaList& path, u16 separator) {
  left.insert(left.uiKeys, parent.key(separator), Side::kRight, 0);
  left.append(right, 0);
  for (u16 i = 0; i <= right.uiKeys; ++i) right.set_child(i, 0);
  if (!write_node(left) || !write_node(right) || !free_node(right.nn)) return false;
  // With no child to its right, the separator leaves the parent as a key leaves a leaf.
  parent.set_child(separator + 1U, 0);
  return write_node(parent) && remove_key(parent, path, separator);
}

/// A root may hold as little as one key. With none, its only child takes over.
bool BTree::shrink_root(BtNode& root) {
  if (root.uiKeys != 0) return write_node(root);
  const u32 heir = root.child(0);
  root.set_child(0, 0);
  if (!write_node(root)) return false;
  header_.nnHead = heir;
  return free_node(root.nn);
}

}  // namespace velmora
