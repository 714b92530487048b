// Opening and closing a B-tree, and reading, writing, allocating and freeing its nodes.

#include <limits>

#include "btree/btree.h"

namespace velmora {
namespace {

constexpr u16 kLeastOrder = 4;

bool is_possible_shape(u16 order, u16 key_size) {
  return order >= kLeastOrder && key_size != 0 &&
         node_size(order, key_size) <= std::numeric_limits<u16>::max();
}

}  // namespace

bool BTree::open(std::string_view path, KeyCompare compare, KeyCompare compare2, u16 key_size,
                 bool create, u16 order, bool cached) {
  if (open_ || order < kLeastOrder) return false;
  status_ = BtStatus::kOk;
  compare_ = compare;
  compare2_ = compare2;
  check_ = nullptr;
  open_ = guarded([&] {
    const Found found = open_existing(path);
    const bool present = found == Found::kFile ||
                         (found == Found::kNothing && create && create_file(path, key_size, order));
    return present && load_header() && set_cache(cached);
  });
  if (!open_) {
    BlkIoBuf::close();
    header_ = {};
  }
  return open_;
}

bool BTree::create_file(std::string_view path, u16 key_size, u16 order) {
  header_ = {.uiOrder = order, .key_size = key_size};
  return is_possible_shape(order, key_size) &&
         create_new(path, static_cast<u16>(node_size(order, key_size))) && write_header();
}

bool BTree::load_header() {
  if (!read_header(bytes_of(header_)) || !is_possible_shape(order(), key_size())) {
    return fail(BtStatus::kReadFailed);
  }
  header_on_disk_ = header_;
  found_key_.resize(key_size());
  set_block_size(static_cast<u16>(node_size(order(), key_size())));
  next_node_ = block_count();
  return next_node_ != 0 || fail(BtStatus::kReadFailed);
}

bool BTree::expect_keys(std::size_t size, KeyCheck check) {
  if (key_size() != size) close();
  check_ = check;
  return open_;
}

bool BTree::write_header() {
  if (!BlkIo::write_header(bytes_of(header_))) return false;
  header_on_disk_ = header_;
  return true;
}

bool BTree::close() {
  if (!open_) return false;
  open_ = false;
  // The nodes go before the header that names them. A tree that was only read writes nothing: the
  // board may have changed it since.
  const bool nodes_written = set_cache(false);
  const bool header_written = header_ == header_on_disk_ || write_header();
  return BlkIoBuf::close() && nodes_written && header_written;
}

/// Reads a node that the tree links to, and checks what can be checked of one node alone.
bool BTree::load_node(BtNode& node, u32 nn) const {
  node.nn = nn;
  if (nn >= next_node_ || !node.get_node() || node.is_free) return false;
  for (u16 i = 0; check_ != nullptr && i < node.uiKeys; ++i) {
    if (!check_(node.key(i))) return false;
  }
  return true;
}

bool BTree::read_node(BtNode& node, u32 nn) {
  return load_node(node, nn) || fail(BtStatus::kReadFailed);
}

bool BTree::write_node(BtNode& node) { return node.put_node() || fail(BtStatus::kWriteFailed); }

/// Puts the node on the path and reads its child i in its place. Every way down comes through here,
/// which is what keeps links that loop from being followed for ever.
bool BTree::descend(BtNode& node, PaList& path, u16 i) {
  const u32 child = node.child(i);
  if (!path.push(node.nn, i) || path.holds(child) || ++path.descents_ >= next_node_) {
    return fail(BtStatus::kReadFailed);
  }
  if (child < path.entered_.size()) {
    if (path.entered_[child]) return fail(BtStatus::kReadFailed);
    path.entered_[child] = true;
  }
  return read_node(node, child);
}

/// Takes a node's parent off the path, and tells which child of it the node is.
bool BTree::read_parent(u32 child, PaList& path, BtNode& parent, u16& i) {
  if (!read_node(parent, path.pop(i))) return false;
  return (i <= parent.uiKeys && parent.child(i) == child) || fail(BtStatus::kReadFailed);
}

u32 BTree::new_node() {
  const bool reused = header_.free_head != 0;
  BtNode node(*this, reused ? header_.free_head.value() : next_node_);
  // A free list that loops comes back to a node whose flag has been cleared here.
  if (reused && (node.nn >= next_node_ || !node.get_node() || !node.is_free)) {
    fail(BtStatus::kReadFailed);
    return 0;
  }
  if (!reused && !reserve_block(node.nn)) {
    fail(BtStatus::kWriteFailed);
    return 0;
  }
  node.is_free = false;
  if (!write_node(node)) return 0;
  if (reused) {
    header_.free_head = node.next_free;
  } else {
    ++next_node_;
  }
  return node.nn;
}

bool BTree::free_node(u32 nn) {
  BtNode node(*this);
  PaList path;
  return read_node(node, nn) && free_subtree(node, path);
}

bool BTree::free_subtree(BtNode& node, PaList& path) {
  for (u16 i = 0; i <= node.uiKeys; ++i) {
    if (node.child(i) == 0) continue;
    BtNode below = node;
    PaList path_below = path;
    if (!descend(below, path_below, i) || !free_subtree(below, path_below)) return false;
    node.set_child(i, 0);
  }
  node.is_free = true;
  node.next_free = header_.free_head;
  if (!write_node(node)) return false;
  header_.free_head = node.nn;
  return true;
}

}  // namespace velmora
