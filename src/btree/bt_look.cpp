// Searching a B-tree and walking it in order, which are one routine.

#include "btree/btree.h"

namespace velmora {

bool BTree::start_search() {
  if (!open_ || header_.nnHead == 0) return fail(BtStatus::kClosedOrEmpty);
  status_ = BtStatus::kOk;
  return true;
}

ConstBytes BTree::lookup(ConstBytes key, PaList* path) {
  if (path == nullptr) {
    PaList fresh;
    return lookup(key, &fresh);
  }
  if (!start_search()) return {};
  const ConstBytes found = guarded([&] { return next_match(key, *path); });
  if (found.empty()) *path = {};
  return found;
}

std::optional<u32> BTree::keys_held() {
  u32 keys = 0;
  PaList position;
  while (!lookup({}, &position).empty()) ++keys;
  return is_fault(status()) ? std::nullopt : std::optional(keys);
}

ConstBytes BTree::next_match(ConstBytes key, PaList& path) {
  if (key.empty()) path.entered_.resize(next_node_);
  BtNode node(*this);
  if (!read_node(node, path.current_ != 0 ? path.current_ : header_.nnHead.value())) return {};

  // Down, to the first place in a leaf that is not below the key.
  u16 i = std::min(path.key_index_, node.uiKeys);
  for (;; i = 0) {
    while (!key.empty() && i < node.uiKeys && compare2_(node.key(i), key) < 0) ++i;
    if (node.child(i) == 0) break;
    if (!descend(node, path, i)) return {};
  }
  if (key.empty() && !path.is_sound_leaf(node.uiKeys)) {
    fail(BtStatus::kReadFailed);
    return {};
  }
  // Up, for as long as that place is the end of its node.
  while (i == node.uiKeys) {
    if (path.at_root() || !read_parent(node.nn, path, node, i)) return {};
  }
  // Keys only grow from here on, so the first one that does not match ends the search.
  if (!key.empty() && compare2_(node.key(i), key) != 0) return {};

  path.current_ = node.nn;
  path.key_index_ = static_cast<u16>(i + 1);
  std::ranges::copy(node.key(i), found_key_.begin());
  return found_key_;
}

}  // namespace velmora
