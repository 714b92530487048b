// A B-tree of fixed-size keys in a file of fixed-size nodes. The board shares these files, so where
// a key lands and how nodes split, borrow and merge is as much the format as the bytes are.
//
// The header and the changed nodes reach the file at `close`: one process at a time may change it.
#pragma once

#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "btree/blkiobuf.h"
#include "btree/btnode.h"
#include "btree/palist.h"
#include "support/stream.h"

namespace velmora {

/// The start of block 0, whose rest is zero. Block n is node n, so 0 stands for no node.
struct BTreeHeader {
  le32 nnHead;  ///< the root
  le32 free_head;
  le16 uiOrder;  ///< children per node; a node holds one key fewer
  le16 key_size;
  le32 key_count;

  bool operator==(const BTreeHeader&) const = default;
};
static_assert(sizeof(BTreeHeader) == 16);

/// Negative, 0 or positive, as the first key sorts before, with or after the second.
using KeyCompare = int (*)(ConstBytes, ConstBytes);

/// False for a stored key that can only come from damage.
using KeyCheck = bool (*)(ConstBytes);

enum class BtStatus : u8 {
  kOk = 0,
  kClosedOrEmpty = 1,
  kReadFailed = 2,  ///< or what was read is damaged
  kWriteFailed = 3,
  kNoMemory = 4,
  kDuplicate = 5,
};

/// True when something went wrong, as against a key that is absent or refused.
constexpr bool is_fault(BtStatus status) {
  return status == BtStatus::kReadFailed || status == BtStatus::kWriteFailed ||
         status == BtStatus::kNoMemory;
}

// What `insert` does about a key equal to a stored one. Replacing wins when both flags are set.
inline constexpr unsigned kInsertUnique = 0;
inline constexpr unsigned kInsertDuplicates = 1;  ///< the new key goes before the stored one
inline constexpr unsigned kInsertReplace = 2;

// Its results, beside 0 for failure.
inline constexpr int kKeyAdded = 1;
inline constexpr int kKeyReplaced = 2;

class BTree : public BlkIoBuf {
 public:
  BTree() : BlkIoBuf(kCachedNodes) {}
  ~BTree() override { BTree::close(); }

  /// `compare` orders the keys. `compare2` matches them in searches: it must agree with that order,
  /// but may look at less of a key. A file is created only when it is missing; one that exists
  /// keeps its own key size and order.
  bool open(std::string_view path, KeyCompare compare, KeyCompare compare2, u16 key_size,
            bool create, u16 order, bool cached);

  /// For a caller that knows its keys. When the open tree's are of another size, closes it and
  /// fails. Otherwise a node with a key that fails the check (if any) will count as damaged.
  [[nodiscard]] bool expect_keys(std::size_t size, KeyCheck check);

  /// Releases the file, and tells whether every change has been written.
  bool close() override;
  [[nodiscard]] bool write_header();

  u32 count() const { return header_.key_count; }
  u16 order() const { return header_.uiOrder; }
  u16 key_size() const { return header_.key_size; }

  /// The last failure. `open`, `lookup` and the removals clear it as they start.
  BtStatus status() const { return open_ ? status_ : BtStatus::kClosedOrEmpty; }
  /// While closed, why the last `open` failed: `kReadFailed` for a header that is no tree's,
  /// `kNoMemory`, or `kOk` when no file could be opened.
  BtStatus open_failure() const { return open_ ? BtStatus::kOk : status_; }

  /// The next key that matches, or with an empty `key` the next of all. Without a path the search
  /// starts afresh. The result is valid until the next operation on the tree. It is empty at the
  /// end and after a fault: `status` tells which.
  ConstBytes lookup(ConstBytes key, PaList* path = nullptr);
  /// The keys that a walk finds, or none when it cannot reach the end. A run that was cut short can
  /// leave a tree that holds another number than it counts.
  std::optional<u32> keys_held();

  /// `kKeyAdded`, `kKeyReplaced` or 0. The key is cut or zero-filled to the tree's key size.
  int insert(ConstBytes key, unsigned flags);

  /// Removes the first match that the way down meets.
  bool remove(ConstBytes key);
  /// Removes the key that `lookup` has just found with this path, and uses the path up.
  bool remove_at(PaList& path);

  /// Prints what is wrong with the tree. False when a key is above its bound or a node cannot be
  /// read; a node with too few keys is only reported.
  bool validate();
  /// Writes out every node, showing keys as text, and returns the number of keys found.
  u32 print(OutStream& stream);

  /// A node from the free list, else from the end of the file; 0 on failure.
  u32 new_node();
  /// Frees the node and every node still linked below it.
  bool free_node(u32 nn);

 private:
  static constexpr std::size_t kCachedNodes = 512;

  /// The nodes that a walk over the whole tree has met.
  using Visited = std::vector<bool>;

  /// The fewest keys in a node other than the root.
  u16 min_keys() const { return static_cast<u16>(order() / 2 - 1); }

  bool fail(BtStatus status) {
    status_ = status;
    return false;
  }

  /// Runs an operation, turning a lack of memory into its failure result.
  template <class Operation>
  auto guarded(Operation operation) -> decltype(operation()) {
    try {
      return operation();
    } catch (const std::bad_alloc&) {
      fail(BtStatus::kNoMemory);
      return {};
    }
  }

  bool load_header();
  bool create_file(std::string_view path, u16 key_size, u16 order);
  bool free_subtree(BtNode& node, PaList& path);

  bool load_node(BtNode& node, u32 nn) const;
  bool read_node(BtNode& node, u32 nn);
  bool write_node(BtNode& node);
  bool descend(BtNode& node, PaList& path, u16 i);
  bool read_parent(u32 child, PaList& path, BtNode& parent, u16& i);
  bool start_search();

  ConstBytes next_match(ConstBytes key, PaList& path);

  // The inner steps take the path from the root to their node's parent, and use it up.
  int insert_key(ConstBytes key, unsigned flags);
  bool insert_in_node(BtNode& node, PaList& path, u16 i, ConstBytes key, u32 right_child);
  bool split(BtNode& node, PaList& path);
  bool insert_in_parent(u32 left, PaList& path, ConstBytes key, u32 right);

  bool remove_first(ConstBytes key);
  bool count_removal(bool removed);
  bool remove_key(BtNode& node, PaList& path, u16 i);
  bool remove_internal(BtNode& node, PaList& path, u16 i);
  bool rebalance(BtNode& node, PaList& path);
  bool borrow_keys(BtNode& node, BtNode& sibling, BtNode& parent, u16 separator, bool from_right);
  bool merge_nodes(BtNode& left, BtNode& right, BtNode& parent, PaList& path, u16 separator);
  bool shrink_root(BtNode& root);

  bool visit(BtNode& node, u32 nn, std::size_t level, Visited& visited) const;
  // NOLINTBEGIN(readability-identifier-naming): their messages call them by these names
  bool _validate(u32 nn, std::size_t level, ConstBytes upper, Visited& visited);
  u32 _print(u32 nn, u32 parent, std::size_t level, OutStream& stream, Visited& visited);
  // NOLINTEND(readability-identifier-naming)

  bool open_ = false;
  BtStatus status_ = BtStatus::kOk;
  BTreeHeader header_;
  BTreeHeader header_on_disk_;
  u32 next_node_ = 0;  ///< the one that the end of the file gives next
  KeyCompare compare_ = nullptr;
  KeyCompare compare2_ = nullptr;
  KeyCheck check_ = nullptr;
  std::vector<std::byte> found_key_;
};

}  // namespace velmora
