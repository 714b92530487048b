#include "btree/blkiobuf.h"

#include <new>
#include <utility>

#include "support/assertion.h"
#include "support/console.h"

namespace velmora {
namespace {

/// The most that is moved in one transfer. At least any one block.
constexpr std::size_t kRunBytes = 65536;

}  // namespace

bool BlkIoBuf::set_cache(bool on) {
  // Room that was reserved and not used does no harm if it cannot be given back.
  if (std::exchange(reserved_end_, 0) != 0) truncate(written_end_);
  if (!write_dirty()) return false;
  clear();
  written_end_ = 0;
  return !on || init(block_size(), cache_limit_);
}

bool BlkIoBuf::write_dirty() try {
  std::vector<std::pair<u32, const std::byte*>> blocks;
  u32 n = 0;
  for (ConstBytes data = first_dirty(n); !data.empty(); data = next_dirty(n)) {
    blocks.emplace_back(n, data.data());
  }
  std::ranges::sort(blocks);

  // Neighbours go out together.
  bool written = true;
  std::vector<std::byte> run;
  for (auto block = blocks.begin(); block != blocks.end(); run.clear()) {
    const u32 first = block->first;
    for (n = first; block != blocks.end() && block->first == n && run.size() < kRunBytes; ++n) {
      run.insert(run.end(), block->second, block->second + block_size());
      ++block;
    }
    written = write_run(first, run) && written;
  }
  return written;
} catch (const std::bad_alloc&) {
  return false;
}

void BlkIoBuf::widen_cache(std::size_t bytes) {
  if (!is_on() || !set_cache(false)) return;
  const std::size_t wide_limit = std::max(cache_limit_, bytes / footprint(block_size()));
  if (init(block_size(), wide_limit)) {
    cache_limit_ = wide_limit;
  } else {
    set_cache(true);
  }
}

void BlkIoBuf::read_ahead() {
  if (!is_on() || !set_cache(true)) return;
  const std::size_t size = block_size();
  const std::size_t end = std::min<std::size_t>(block_count(), cache_limit_);
  std::vector<std::byte> buffer(kRunBytes);
  // Block 0 is left out: it holds a header, and is where other processes put their lock.
  for (u32 n = 1; n < end;) {
    MutableBytes run = MutableBytes(buffer).first(std::min(end - n, kRunBytes / size) * size);
    if (!read_run(n, run)) return;
    for (; !run.empty(); run = run.subspan(size)) {
      if (!put(n++, run, false)) return;
    }
  }
}

bool BlkIoBuf::set_block_size(u16 size) { return set_cache(false) && BlkIo::set_block_size(size); }

bool BlkIoBuf::close() {
  const bool written = set_cache(false);
  clear();
  return BlkIo::close() && written;
}

bool BlkIoBuf::read_block(u32 n, MutableBytes buffer) {
  if (const ConstBytes cached = find(n); !cached.empty()) {
    std::copy_n(cached.data(), cached.size(), buffer.data());
    return true;
  }
  return BlkIo::read_block(n, buffer) && (!is_on() || cache_block(n, buffer, false));
}

bool BlkIoBuf::write_block(u32 n, ConstBytes buffer) {
  if (!is_on()) return BlkIo::write_block(n, buffer);
  if (!cache_block(n, buffer, true)) return false;
  written_end_ = std::max(written_end_, n + 1);
  return true;
}

u32 BlkIoBuf::block_count() { return std::max(BlkIo::block_count(), is_on() ? written_end_ : 0); }

bool BlkIoBuf::reserve_block(u32 n) {
  if (!is_on() || n < reserved_end_) return true;
  const u32 stored = BlkIo::block_count();
  if (n < stored) return true;
  if (stored == 0) return false;  // the length is unknown, so block n may be in use
  written_end_ = std::max(written_end_, n);
  // A file that grows twice between flushes will go on growing, so it gets a whole run at a time.
  const std::size_t blocks = reserved_end_ == 0 ? 1 : kRunBytes / block_size();
  const std::vector<std::byte> zeros(blocks * block_size());
  // The start of a run is enough.
  reserved_end_ = write_run(n, zeros) ? static_cast<u32>(n + blocks) : BlkIo::block_count();
  return n < reserved_end_;
}

bool BlkIoBuf::cache_block(u32 n, ConstBytes data, bool dirty) {
  return (count() < cache_limit_ || evict()) && put(n, data, dirty);
}

bool BlkIoBuf::evict() try {
  evicted_.resize(block_size());
  u32 n = 0;
  bool dirty = false;
  if (!take_lru(n, evicted_, dirty)) {
    print("\a***couldn't get lru block\n");
    return true;
  }
  if (!dirty || BlkIo::write_block(n, evicted_)) return true;
  // This is the only copy of the change. Its slot is still vacant, so it cannot fail to go back.
  const bool kept = put(n, evicted_, true);
  VELMORA_ASSERT(kept);
  return false;
} catch (const std::bad_alloc&) {
  return false;
}

}  // namespace velmora
