/*
 * Maps block numbers to byte positions in one file and moves whole blocks, singly or in runs,
 * between disk and buffer. Both ways of opening go through open_with, which leaves the block size
 * at 0, so set_block_size must follow before a block can be read or written.
 */
#include "btree/blkio.h"

#include <cerrno>
#include <vector>

#include "support/files.h"

namespace velmora {

bool BlkIo::open_with(std::string_view path, unsigned flags) {
  block_size_ = 0;
  file_ = File(path, kOpenReadWrite | kOpenBinary | flags);
  return static_cast<bool>(file_);
}

bool BlkIo::open(std::string_view path, bool create) {
  return open_with(path, create ? kOpenCreate | kOpenTruncate : 0);
}

BlkIo::Found BlkIo::open_existing(std::string_view path) {
  if (open(path, false)) return Found::kFile;
  // Reads the errno left by the failed open, so no other call may come between the two.
  return errno == dos::kFileNotFound ? Found::kNothing : Found::kError;
}

// Needs no block size to be set, because write_header goes to offset 0 and the zeros span block 0.
bool BlkIo::create_new(std::string_view path, u16 block_size) {
  const std::vector<std::byte> first_block(block_size);
  return open_with(path, kOpenCreate | kOpenExclusive) && write_header(first_block);
}

bool BlkIo::close() { return file_.close(); }

bool BlkIo::set_block_size(u16 size) {
  if (!file_) return false;
  block_size_ = size;
  return true;
}

// Widening n first keeps the product from wrapping at 32 bits: block 5,000,000 of 1,024 bytes
// starts at 5,120,000,000.
bool BlkIo::seek(u32 n) { return file_.seek(i64{n} * block_size_); }

bool BlkIo::read_run(u32 first, MutableBytes buffer) {
  return block_size_ != 0 && seek(first) && file_.read_exact(buffer);
}

bool BlkIo::write_run(u32 first, ConstBytes buffer) {
  return block_size_ != 0 && seek(first) && file_.write_all(buffer);
}

bool BlkIo::truncate(u32 blocks) {
  return file_set_length(file_.handle(), i64{blocks} * block_size_) == 0;
}

bool BlkIo::read_block(u32 n, MutableBytes buffer) {
  return read_run(n, buffer.first(block_size_));
}

bool BlkIo::write_block(u32 n, ConstBytes buffer) {
  return write_run(n, buffer.first(block_size_));
}

bool BlkIo::lock_block(u32 n) { return !share_present_ || file_.lock(n * block_size_, 1); }

bool BlkIo::unlock_block(u32 n) { return !share_present_ || file_.unlock(n * block_size_, 1); }

u32 BlkIo::block_count() {
  const i64 length = file_.seek_end();
  // The division drops a partial last block: 2,500 bytes in blocks of 1,024 count as 2.
  return length < 0 || block_size_ == 0 ? 0 : static_cast<u32>(length / block_size_);
}

}  // namespace velmora
