// Insertion into a B-tree: the key goes into a leaf, and nodes that overflow split upward.

#include "btree/btree.h"

namespace velmora {

int BTree::insert(ConstBytes key, unsigned flags) {
  return open_ ? guarded([&] { return insert_key(key, flags); }) : 0;
}

int BTree::insert_key(ConstBytes key, unsigned flags) {
  if (header_.nnHead == 0) header_.nnHead = new_node();
  BtNode node(*this);
  if (header_.nnHead == 0 || !read_node(node, header_.nnHead)) return 0;

  PaList path;
  for (;;) {
    u16 i = 0;
    int relation = -1;
    while (i < node.uiKeys && (relation = compare_(node.key(i), key)) < 0) ++i;
    if (relation == 0 && (flags & kInsertReplace) != 0) {
      node.set_key(i, key);
      return write_node(node) ? kKeyReplaced : 0;
    }
    if (relation == 0 && (flags & kInsertDuplicates) == 0) {
      fail(BtStatus::kDuplicate);
      return 0;
    }
    if (node.child(i) == 0) {
      if (!insert_in_node(node, path, i, key, 0)) return 0;
      header_.key_count += 1;
      return kKeyAdded;
    }
    if (!descend(node, path, i)) return 0;
  }
}

bool BTree::insert_in_node(BtNode& node, PaList& path, u16 i, ConstBytes key, u32 right_child) {
  node.insert(i, key, BtNode::Side::kRight, right_child);
  return node.uiKeys < order() ? write_node(node) : split(node, path);
}

/// The keys above the median go to a new node, and the median to the parent. The old node gives
/// them up last, so that a failure on the way loses none.
bool BTree::split(BtNode& node, PaList& path) {
  const std::size_t median = (order() - 1U) / 2;
  BtNode right(*this, new_node());
  if (right.nn == 0) return false;
  right.append(node, median + 1);
  if (!write_node(right) || !insert_in_parent(node.nn, path, node.key(median), right.nn)) {
    return false;
  }
  node.truncate(median);
  return write_node(node);
}

bool BTree::insert_in_parent(u32 left, PaList& path, ConstBytes key, u32 right) {
  if (!path.at_root()) {
    BtNode parent(*this);
    u16 i = 0;
    return read_parent(left, path, parent, i) && insert_in_node(parent, path, i, key, right);
  }
  BtNode root(*this, new_node());
  root.set_child(0, left);
  if (root.nn == 0 || !insert_in_node(root, path, 0, key, right)) return false;
  header_.nnHead = root.nn;
  return true;
}

}  // namespace velmora
