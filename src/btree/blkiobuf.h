// A block file whose reads and writes go through a write-back cache while that is switched on.
// The cache knows nothing of other processes: their changes show only once it has been emptied.
#pragma once

#include "btree/bbuf.h"
#include "btree/blkio.h"

namespace velmora {

class BlkIoBuf : public BlkIo, protected BBuf {
 public:
  /// The limit counts blocks.
  explicit BlkIoBuf(std::size_t cache_limit) : cache_limit_(cache_limit) {}
  ~BlkIoBuf() override { BlkIoBuf::close(); }

  /// Writes the changed blocks, empties the cache and leaves it on or off. When a block cannot be
  /// written the cache stays as it was, so that a later call can try again.
  bool set_cache(bool on);

  /// Tries every changed block, even after one has failed. They all stay marked as changed.
  [[nodiscard]] bool write_dirty();

  /// For work on a whole file: lets the running cache take up this much memory.
  void widen_cache(std::size_t bytes);
  /// Fills the cache from the start of the file in large transfers. Only a matter of speed: what
  /// cannot be had now is read when it is asked for.
  void read_ahead();

  /// Leaves the cache off. Fails when it holds a block that cannot be written.
  bool set_block_size(u16 size) override;
  /// False also when a changed block could not be written.
  bool close() override;
  [[nodiscard]] bool read_block(u32 n, MutableBytes buffer) override;
  [[nodiscard]] bool write_block(u32 n, ConstBytes buffer) override;
  /// Counts the blocks that exist only in the cache too.
  u32 block_count() override;

 protected:
  /// Gets block n its place on the disk before it is first written. A full disk then refuses one
  /// change, instead of the cache's write-back, which would leave links to blocks that never came.
  /// The file has its block 0 already.
  [[nodiscard]] bool reserve_block(u32 n);

 private:
  bool cache_block(u32 n, ConstBytes data, bool dirty);
  bool evict();

  std::size_t cache_limit_;
  u32 written_end_ = 0;   ///< one past the highest block written since the cache was switched on
  u32 reserved_end_ = 0;  ///< how far `reserve_block` has grown the file since then; 0: it has not
  std::vector<std::byte> evicted_;
};

}  // namespace velmora
