// A cache of file blocks that knows which were changed and which was used longest ago. It reads and
// writes nothing itself.
#pragma once

#include <vector>

#include "support/record.h"

namespace velmora {

/// The blocks that it hands out are valid until the next `put`, `take_lru` or `clear`.
class BBuf {
 public:
  /// Switches the cache on, laid out for about `capacity` blocks. False when it is on already.
  bool init(u16 block_size, std::size_t capacity);
  /// Forgets every block, changed or not, and switches off. False when it is off already.
  bool clear();

  bool is_on() const { return !entries_.empty(); }
  std::size_t count() const { return is_on() ? entries_.size() - 1 - vacant_count_ : 0; }

  /// Empty when the block is not cached.
  ConstBytes find(u32 n);

  /// Never makes a dirty block clean. False, with nothing changed, when memory runs out.
  [[nodiscard]] bool put(u32 n, ConstBytes data, bool dirty);

  /// Walk the dirty blocks; empty at the end, and after a `put`.
  ConstBytes first_dirty(u32& n);
  ConstBytes next_dirty(u32& n);

  /// Removes the block used longest ago and hands it over. False when there is none.
  bool take_lru(u32& n, MutableBytes buffer, bool& dirty);

 protected:
  /// The memory that one cached block takes.
  static constexpr std::size_t footprint(u16 block_size) {
    return block_size + sizeof(Entry) + 2 * sizeof(Slot);
  }

 private:
  /// A position in `entries_`. Slot 0 holds no block: it ends every chain and anchors the ring.
  using Slot = u32;

  struct Entry {
    u32 block = 0;
    Slot older = 0;  ///< the ring of all blocks, in order of use
    Slot newer = 0;
    Slot same_bucket = 0;  ///< in a vacant slot, the next vacant one
    bool dirty = false;
  };

  MutableBytes data_of(Slot slot);
  Slot& link_to(u32 n);
  Slot vacant_slot();
  void leave_ring(Slot slot);
  void join_ring(Slot slot);
  ConstBytes dirty_after(Slot slot, u32& n);

  u16 size_ = 0;
  std::vector<Entry> entries_;
  std::vector<std::byte> data_;
  std::vector<Slot> buckets_;
  Slot first_vacant_ = 0;
  std::size_t vacant_count_ = 0;
  Slot cursor_ = 0;
};

}  // namespace velmora
