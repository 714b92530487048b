// B-tree files spelt out by hand, and the few lines that every test of a tree needs.
#pragma once

#include <string>
#include <vector>

#include "btree/btree.h"
#include "harness/bytes.h"

namespace velmora::test {

struct NodeImage {
  std::vector<std::string> keys;
  std::vector<u32> children;
  bool free = false;
  u32 next_free = 0;
};

/// A whole file. The first node given is node 1.
struct TreeImage {
  u16 order = 4;
  u16 key_size = 2;
  u32 root = 0;
  u32 free_head = 0;
  u32 count = 0;
  std::vector<NodeImage> nodes;

  std::size_t node_size() const { return 12 + order * (key_size + std::size_t{4}); }

  std::string bytes() const {
    std::string file = field(
        dword(root) + dword(free_head) + word(order) + word(key_size) + dword(count), node_size());
    for (const NodeImage& node : nodes) {
      std::string children;
      for (const u32 child : node.children) children += dword(child);
      std::string keys;
      for (const std::string& key : node.keys) keys += field(key, key_size);
      file += word(node.free ? 1 : 0) + dword(node.next_free) + word(node.keys.size()) +
              field(children, 4 * (order + std::size_t{1})) +
              field(keys, std::size_t{order} * key_size);
    }
    return file;
  }
};

inline ConstBytes key(std::string_view text) { return bytes_of(text); }

inline int by_first_byte(ConstBytes a, ConstBytes b) {
  return std::to_integer<int>(a[0]) - std::to_integer<int>(b[0]);
}

/// Opens "tree.idx", whose keys are two bytes that sort by the first.
inline bool open_letters(BTree& tree, bool create = false, u16 order = 4) {
  return tree.open("tree.idx", by_first_byte, by_first_byte, 2, create, order, true);
}

/// The texts of the keys that one path finds, run together.
inline std::string walk(BTree& tree, std::string_view probe = {}) {
  std::string texts;
  PaList path;
  for (ConstBytes found; !(found = tree.lookup(key(probe), &path)).empty();) {
    texts += until_nul(text_of(found));
  }
  return texts;
}

}  // namespace velmora::test
