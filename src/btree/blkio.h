// A disk file seen as an array of blocks of one size, numbered from 0. Every file of the database
// is one of these.
#pragma once

#include <string_view>

#include "support/file.h"
#include "support/system.h"

namespace velmora {

class BlkIo {
 public:
  BlkIo() = default;
  BlkIo(const BlkIo&) = delete;
  BlkIo& operator=(const BlkIo&) = delete;
  virtual ~BlkIo() = default;

  /// With `create` the file is made, or emptied. The block size is 0 until it is set.
  bool open(std::string_view path, bool create);
  /// The file is released whatever the result.
  virtual bool close();

  virtual bool set_block_size(u16 size);
  u16 block_size() const { return block_size_; }

  /// The buffer holds at least a block. A block cut short by the end of the file cannot be read.
  [[nodiscard]] virtual bool read_block(u32 n, MutableBytes buffer);
  [[nodiscard]] virtual bool write_block(u32 n, ConstBytes buffer);

  /// One attempt at a lock on the block's first byte. Without SHARE both succeed and do nothing.
  [[nodiscard]] virtual bool lock_block(u32 n);
  virtual bool unlock_block(u32 n);

  /// The whole blocks in the file; 0 when its length cannot be had.
  virtual u32 block_count();

  [[nodiscard]] bool seek(u32 n);

  /// The first bytes of the file, whatever the block size.
  [[nodiscard]] bool read_header(MutableBytes buffer) { return file_.read_at(0, buffer); }
  [[nodiscard]] bool write_header(ConstBytes buffer) { return file_.write_at(0, buffer); }

 protected:
  enum class Found : u8 { kFile, kNothing, kError };

  /// `open` without `create`, telling a file that is missing from one that cannot be opened.
  Found open_existing(std::string_view path);
  /// Makes a file whose block 0 is all zero. Never touches one that is there already.
  [[nodiscard]] bool create_new(std::string_view path, u16 block_size);

  /// As many consecutive blocks as the buffer holds, in one transfer.
  [[nodiscard]] bool read_run(u32 first, MutableBytes buffer);
  [[nodiscard]] bool write_run(u32 first, ConstBytes buffer);

  /// Cuts the file to this many blocks.
  bool truncate(u32 blocks);

 private:
  bool open_with(std::string_view path, unsigned flags);

  File file_;
  u16 block_size_ = 0;
  bool share_present_ = sys_share_loaded();
};

}  // namespace velmora
