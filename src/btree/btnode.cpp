/*
 * Keeps a node as the bytes of its block, where keys and child links are edited in place, while
 * the key count and free-list data live in fields. get_node fills both from the tree's block
 * store, and put_node copies the fields over the start of the image before writing it. Edits made
 * in between stay in memory until then. append repeats insert, and erase ends in truncate, which
 * zeroes the slots that fall free.
 */
#include "btree/btnode.h"

#include <cstring>

#include "btree/btree.h"
#include "support/assertion.h"

namespace velmora {

BtNode::BtNode(BTree& tree, u32 number)
    : nn(number),
      tree_(tree),
      order_(tree.order()),
      key_size_(tree.key_size()),
      buffer_(node_size(order_, key_size_)) {}

bool BtNode::get_node() {
  if (nn == 0 || !tree_.read_block(nn, buffer_)) return false;
  const auto record = record_from<NodeRecord>(buffer_);
  // A stored node has at most order - 1 keys; refusing more keeps later offsets inside the buffer.
  if (record.uiKeys >= order_) return false;
  uiKeys = record.uiKeys;
  is_free = record.is_free != 0;
  next_free = record.next_free;
  return true;
}

bool BtNode::put_node() {
  const NodeRecord record{.is_free = u16{is_free}, .next_free = next_free, .uiKeys = uiKeys};
  std::ranges::copy(bytes_of(record), buffer_.begin());
  return nn != 0 && tree_.write_block(nn, buffer_);
}

void BtNode::set_key(std::size_t i, ConstBytes bytes) {
  const MutableBytes slot(&buffer_[key_offset(i)], key_size_);
  const auto copied =
      std::ranges::copy(bytes.first(std::min(bytes.size(), key_size_)), slot.begin());
  // Empty `bytes` zero the whole slot, which truncate relies on.
  std::ranges::fill(copied.out, slot.end(), std::byte{});
}

void BtNode::set_child(std::size_t i, u32 number) {
  const le32 link = number;
  std::ranges::copy(bytes_of(link), &buffer_[child_offset(i)]);
}

void BtNode::move_bytes(std::size_t begin, std::size_t end, std::size_t to) {
  std::memmove(buffer_.data() + to, buffer_.data() + begin, end - begin);
}

// With 3 keys, inserting at 1 with kRight moves keys 1-2 to 2-3 and children 2-3 to 3-4, then
// fills key 1 and child 2. `new_key` must not view a slot that shifts here, since it is copied
// only afterwards.
void BtNode::insert(std::size_t i, ConstBytes new_key, Side side, u32 new_child) {
  VELMORA_ASSERT(i <= uiKeys && uiKeys < order_);
  const std::size_t slot = side == Side::kLeft ? i : i + 1;
  move_bytes(key_offset(i), key_offset(uiKeys), key_offset(i + 1));
  move_bytes(child_offset(slot), child_offset(uiKeys + 1), child_offset(slot + 1));
  set_key(i, new_key);
  set_child(slot, new_child);
  ++uiKeys;
}

void BtNode::erase(std::size_t i, Side side) {
  VELMORA_ASSERT(i < uiKeys);
  const std::size_t slot = side == Side::kLeft ? i : i + 1;
  move_bytes(key_offset(i + 1), key_offset(uiKeys), key_offset(i));
  move_bytes(child_offset(slot + 1), child_offset(uiKeys + 1), child_offset(slot));
  // The last key and child slots still hold old bytes after the shift; truncate clears them and
  // lowers the count.
  truncate(uiKeys - 1);
}

void BtNode::append(const BtNode& other, std::size_t first) {
  // Overwrites the link after the last key, so a merge can insert its separator with child 0 and
  // have it filled in here.
  set_child(uiKeys, other.child(first));
  for (std::size_t i = first; i < other.uiKeys; ++i) {
    insert(uiKeys, other.key(i), Side::kRight, other.child(i + 1));
  }
}

void BtNode::truncate(std::size_t keys) {
  while (uiKeys > keys) {
    set_child(uiKeys, 0);
    set_key(--uiKeys, {});
  }
}

}  // namespace velmora
