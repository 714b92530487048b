// One node of a B-tree file, and its image in memory.
#pragma once

#include <vector>

#include "support/record.h"

namespace velmora {

class BTree;

/// The start of a node's block. There follow order + 1 child numbers (0: none) and `order` key
/// slots. The last of each is room for the moment before a split; all unused slots are zero.
struct NodeRecord {
  le16 is_free;
  le32 next_free;  ///< only on the free list, which 0 ends
  le16 uiKeys;
};
static_assert(sizeof(NodeRecord) == 8);

constexpr std::size_t node_size(std::size_t order, std::size_t key_size) {
  return sizeof(NodeRecord) + (order + 1) * sizeof(le32) + order * key_size;
}

/// Child i holds the keys that sort between key i - 1 and key i.
class BtNode {
 public:
  /// Which of the two children beside a key comes or goes with it.
  enum class Side : u8 { kLeft, kRight };

  /// An empty image, for a node of an open tree.
  explicit BtNode(BTree& tree, u32 number = 0);

  /// False also when the node claims more keys than it can hold.
  [[nodiscard]] bool get_node();
  [[nodiscard]] bool put_node();

  ConstBytes key(std::size_t i) const { return {&buffer_[key_offset(i)], key_size_}; }
  u32 child(std::size_t i) const {
    return record_from<le32>({&buffer_[child_offset(i)], sizeof(le32)});
  }

  /// The key is cut or zero-filled to the tree's key size.
  void set_key(std::size_t i, ConstBytes bytes);
  void set_child(std::size_t i, u32 number);

  void insert(std::size_t i, ConstBytes new_key, Side side, u32 new_child);
  void erase(std::size_t i, Side side);

  /// Appends the other node's keys from `first` on, with the children on both sides of them.
  void append(const BtNode& other, std::size_t first);
  /// Keeps this many keys, and the children on both sides of them.
  void truncate(std::size_t keys);

  u32 nn;
  u16 uiKeys = 0;
  bool is_free = false;
  u32 next_free = 0;

 private:
  static std::size_t child_offset(std::size_t i) { return sizeof(NodeRecord) + i * sizeof(le32); }
  std::size_t key_offset(std::size_t i) const { return child_offset(order_ + 1) + i * key_size_; }
  void move_bytes(std::size_t begin, std::size_t end, std::size_t to);

  BTree& tree_;
  std::size_t order_;
  std::size_t key_size_;
  std::vector<std::byte> buffer_;
};

}  // namespace velmora
