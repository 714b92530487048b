// The B-tree as plain functions over handles.
#pragma once

#include <memory>
#include <new>

#include "btree/btree.h"

namespace velmora {

using BtHandle = std::unique_ptr<BTree>;
using BtPathHandle = std::unique_ptr<PaList>;

/// A closed tree; null when memory runs out.
inline BtHandle bt_new() { return BtHandle(new (std::nothrow) BTree); }
/// Closes the tree if it is open. The handle may be null.
inline void bt_delete(BtHandle& tree) { tree.reset(); }

inline bool bt_open(BTree& tree, std::string_view name, KeyCompare compare, KeyCompare compare2,
                    u16 key_size, bool create, u16 order) {
  return tree.open(name, compare, compare2, key_size, create, order, true);
}
inline bool bt_close(BTree& tree) { return tree.close(); }

inline ConstBytes bt_lookup(BTree& tree, ConstBytes key, PaList* path) {
  return tree.lookup(key, path);
}
inline int bt_insert(BTree& tree, ConstBytes key, unsigned flags) {
  return tree.insert(key, flags);
}
inline bool bt_remove(BTree& tree, ConstBytes key) { return tree.remove(key); }

inline bool bt_validate(BTree& tree) { return tree.validate(); }
inline u32 bt_count(const BTree& tree) { return tree.count(); }
inline BtStatus bt_status(const BTree& tree) { return tree.status(); }

/// A path for one walk; null when memory runs out.
inline BtPathHandle bt_path_new() { return BtPathHandle(new (std::nothrow) PaList); }
/// The handle may be null.
inline void bt_path_delete(BtPathHandle& path) { path.reset(); }

}  // namespace velmora
