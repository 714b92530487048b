/*
 * Caches blocks of one size in memory, found by number through hash buckets and given up in order
 * of last use. Slot n owns the nth block of data_; slot 0 owns none, but anchors the ring of use
 * and marks the end of a bucket. A vacated slot goes on a list that reuses the bucket link.
 * Nothing is evicted or written to disk here: put grows past the capacity if it must, so the
 * caller has to make room with take_lru and save what comes back dirty.
 */
#include "btree/bbuf.h"

#include <bit>
#include <new>
#include <utility>

namespace velmora {

bool BBuf::init(u16 block_size, std::size_t capacity) {
  if (is_on() || block_size == 0) return false;
  try {
    size_ = block_size;
    // A power of two lets link_to mask instead of divide: a capacity of 100 gives 128 buckets, and
    // block 130 falls into bucket 2.
    buckets_.assign(std::bit_ceil(capacity), 0);
    data_.reserve(capacity * block_size);
    entries_.reserve(capacity + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  entries_.emplace_back();
  return true;
}

bool BBuf::clear() {
  if (!is_on()) return false;
  *this = BBuf();
  return true;
}

MutableBytes BBuf::data_of(Slot slot) {
  // The view lasts only until data_ grows, which a put of a new block may cause.
  return MutableBytes(data_).subspan(std::size_t{slot - 1} * size_, size_);
}

/// The link in the block's bucket that leads to it, or the 0 that ends the bucket.
BBuf::Slot& BBuf::link_to(u32 n) {
  Slot* link = &buckets_[n & (buckets_.size() - 1)];
  while (*link != 0 && entries_[*link].block != n) link = &entries_[*link].same_bucket;
  return *link;
}

/// 0 when memory runs out.
BBuf::Slot BBuf::vacant_slot() {
  if (vacant_count_ != 0) {
    --vacant_count_;
    return std::exchange(first_vacant_, entries_[first_vacant_].same_bucket);
  }
  try {
    // If the second step fails, data_ is merely longer than needed; the entries, which decide the
    // next slot, are unchanged.
    data_.resize(entries_.size() * size_);
    entries_.emplace_back();
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return static_cast<Slot>(entries_.size() - 1);
}

void BBuf::leave_ring(Slot slot) {
  const Entry& entry = entries_[slot];
  entries_[entry.older].newer = entry.newer;
  entries_[entry.newer].older = entry.older;
}

/// As the newest, which the anchor sees as just older than itself.
void BBuf::join_ring(Slot slot) {
  const Slot newest = std::exchange(entries_[0].older, slot);
  entries_[newest].newer = slot;
  entries_[slot].older = newest;
  entries_[slot].newer = 0;
}

ConstBytes BBuf::find(u32 n) {
  const Slot slot = is_on() ? link_to(n) : 0;
  if (slot == 0) return {};
  leave_ring(slot);
  join_ring(slot);
  return data_of(slot);
}

bool BBuf::put(u32 n, ConstBytes data, bool dirty) {
  if (!is_on()) return false;
  // A put ends a walk over the dirty blocks; next_dirty then returns nothing until first_dirty
  // starts again.
  cursor_ = 0;
  Slot slot = link_to(n);
  if (slot != 0) {
    leave_ring(slot);
  } else {
    slot = vacant_slot();
    if (slot == 0) return false;
    entries_[slot] = {.block = n};
    // The link is looked up again because vacant_slot may have moved the entries.
    link_to(n) = slot;
  }
  join_ring(slot);
  // A clean put doesn't clear the mark: the block stays dirty until it is taken out.
  entries_[slot].dirty |= dirty;
  std::copy_n(data.data(), size_, data_of(slot).data());
  return true;
}

ConstBytes BBuf::dirty_after(Slot slot, u32& n) {
  // Goes by slot, not by block number or age, so a find between two steps doesn't disturb the
  // walk.
  for (cursor_ = slot + 1; cursor_ < entries_.size(); ++cursor_) {
    if (!entries_[cursor_].dirty) continue;
    n = entries_[cursor_].block;
    return data_of(cursor_);
  }
  cursor_ = 0;
  return {};
}

ConstBytes BBuf::first_dirty(u32& n) { return dirty_after(0, n); }

ConstBytes BBuf::next_dirty(u32& n) {
  return cursor_ == 0 ? ConstBytes() : dirty_after(cursor_, n);
}

bool BBuf::take_lru(u32& n, MutableBytes buffer, bool& dirty) {
  if (count() == 0) return false;
  const Slot slot = entries_[0].newer;
  Entry& entry = entries_[slot];
  n = entry.block;
  dirty = entry.dirty;
  std::copy_n(data_of(slot).data(), size_, buffer.data());

  leave_ring(slot);
  // The bucket must be mended before the entry is overwritten, as the search follows the entry's
  // block number and link.
  link_to(n) = entry.same_bucket;
  entry = {.same_bucket = std::exchange(first_vacant_, slot)};
  ++vacant_count_;
  return true;
}

}  // namespace velmora
