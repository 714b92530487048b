// A position in a B-tree: the nodes passed on the way down from the root, and the place reached.
#pragma once

#include <array>
#include <vector>

#include "support/record.h"

namespace velmora {

/// No sound tree is this deep: each level at least doubles the nodes, which number under 2^32.
inline constexpr std::size_t kMaxTreeDepth = 40;

struct PathEntry {
  u32 nn = 0;
  u16 key_index = 0;  ///< which of its children the way took
};

/// Keep one between calls of `BTree::lookup` to go on where the last one stopped. It serves one
/// walk of one tree, and is void once that tree has been changed.
class PaList {
 public:
  /// False, and nothing is pushed, when the path is deeper than a tree can be.
  [[nodiscard]] bool push(u32 nn, u16 key_index) {
    if (size_ == entries_.size()) return false;
    entries_[size_++] = {nn, key_index};
    return true;
  }

  /// The top entry's node; 0 for the bottom entry, and when even that is gone.
  u32 pop(u16& key_index) {
    if (size_ == 0) return 0;
    key_index = entries_[--size_].key_index;
    return entries_[size_].nn;
  }

  /// Null when the stack is empty.
  const PathEntry* head() const { return size_ == 0 ? nullptr : &entries_[size_ - 1]; }

  /// True when the way has passed no node yet, and so stands in the root.
  bool at_root() const { return size_ <= 1; }

  bool holds(u32 nn) const {
    return std::ranges::any_of(std::span(entries_).first(size_),
                               [nn](const PathEntry& entry) { return entry.nn == nn; });
  }

 private:
  friend class BTree;

  /// For a walk over all keys that has come to a node without a child where it stands. Leaves are
  /// all equally deep and never empty; anything else is a wiped link or node, hiding keys.
  bool is_sound_leaf(u16 keys) {
    if (leaf_depth_ == 0) leaf_depth_ = size_;
    return size_ == leaf_depth_ && (keys != 0 || at_root());
  }

  std::array<PathEntry, kMaxTreeDepth> entries_{};
  std::size_t size_ = 1;  ///< the bottom entry, node 0, stands for the root's parent

  u32 current_ = 0;    ///< the node of the key found last; 0 until the walk has started
  u16 key_index_ = 0;  ///< where in that node the walk goes on
  u32 descents_ = 0;   ///< a walk that enters more nodes than the file has is going in circles
  /// Kept only by a walk over all keys, which must not pass off one subtree twice for two.
  std::vector<bool> entered_;
  std::size_t leaf_depth_ = 0;  ///< of the first leaf met
};

}  // namespace velmora
