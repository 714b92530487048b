/*
 * Tests access to a file by numbered blocks, first directly and then through a cache that holds
 * back writes. The cache tests compare what a read returns with the bytes in the file at that
 * moment, which shows when a change reaches the disk. Blocks of one or two letters keep a whole
 * file readable as a short string, and `FileSizeLimit` plays the full disk.
 */
#include <gtest/gtest.h>

#include "btree/blkiobuf.h"
#include "dos/file.h"
#include "harness/process.h"
#include "harness/temp_drive.h"

namespace velmora::test {
namespace {

// The word has six letters, so it cannot be taken for a block of the one or two bytes used here.
std::string read(BlkIo& file, u32 n) {
  std::string block(file.block_size(), '?');
  return file.read_block(n, bytes_of(block)) ? block : "failed";
}

bool write(BlkIo& file, u32 n, std::string_view block) {
  return file.write_block(n, bytes_of(block));
}

bool open_cached(BlkIoBuf& file) {
  return file.open("blocks", false) && file.set_block_size(2) && file.set_cache(true);
}

TEST(BlkIo, SeesOnlyWholeBlocksOfAKnownSize) {
  const TempDrive drive;
  drive.write("blocks", "aabbccd");
  BlkIo file;
  EXPECT_FALSE(file.set_block_size(2));
  ASSERT_TRUE(file.open("blocks", false));
  EXPECT_EQ(read(file, 0), "failed");
  EXPECT_FALSE(write(file, 0, "xx"));

  ASSERT_TRUE(file.set_block_size(2));
  EXPECT_EQ(file.block_count(), 3U);
  EXPECT_EQ(read(file, 2), "cc");
  EXPECT_EQ(read(file, 3), "failed");
  EXPECT_EQ(read(file, 0x80000001), "failed");  // its offset must not wrap around to block 1
  EXPECT_TRUE(file.close());
  EXPECT_FALSE(file.close());
  EXPECT_EQ(drive.read("blocks"), "aabbccd");

  ASSERT_TRUE(file.open("blocks", true));
  EXPECT_EQ(drive.read("blocks"), "");
}

TEST(BlkIo, ABlockHasOneHolderOnlyUnderShare) {
  const TempDrive drive;
  for (const bool share : {false, true}) {
    dos::set_share_loaded(share);
    BlkIo first;
    BlkIo second;
    for (BlkIo* file : {&first, &second}) {
      ASSERT_TRUE(file->open("blocks", true) && file->set_block_size(2));
    }
    EXPECT_TRUE(first.lock_block(1));
    EXPECT_EQ(second.lock_block(1), !share);
    EXPECT_TRUE(second.lock_block(2));
    EXPECT_TRUE(first.unlock_block(1));
    EXPECT_TRUE(second.lock_block(1));
  }
}

TEST(BlkIoBuf, WritesAChangeOnlyWhenItIsEvictedOrFlushed) {
  const TempDrive drive;
  drive.write("blocks", "aabbccdd");
  BlkIoBuf file(3);
  ASSERT_TRUE(open_cached(file));
  ASSERT_TRUE(write(file, 0, "AA") && write(file, 1, "BB") && write(file, 4, "EE"));
  EXPECT_EQ(read(file, 0), "AA");
  EXPECT_EQ(file.block_count(), 5U);
  EXPECT_EQ(drive.read("blocks"), "aabbccdd");

  // The changed blocks 0, 1 and 4 fill the three places, and block 0 was just read. Block 1 is
  // thus the one longest out of use, and reading block 2 pushes it out.
  EXPECT_EQ(read(file, 2), "cc");
  EXPECT_EQ(drive.read("blocks"), "aaBBccdd");

  EXPECT_TRUE(file.set_block_size(1));
  EXPECT_EQ(drive.read("blocks"), "AABBccddEE");
  EXPECT_TRUE(write(file, 0, "z"));
  EXPECT_EQ(drive.read("blocks"), "zABBccddEE");
}

TEST(BlkIoBuf, KeepsAChangeThatCannotBeWritten) {
  const TempDrive drive;
  drive.write("blocks", "aabb");
  BlkIoBuf file(1);
  ASSERT_TRUE(open_cached(file) && write(file, 2, "CC"));
  {
    // Block 2 begins at offset 4, just where the limit lies, so the change in the only place
    // cannot make room for block 0.
    const FileSizeLimit full_disk(4);
    EXPECT_FALSE(write(file, 0, "AA"));
    EXPECT_FALSE(file.set_cache(true));
    EXPECT_EQ(read(file, 2), "CC");
  }
  EXPECT_TRUE(file.close());
  EXPECT_EQ(drive.read("blocks"), "aabbCC");

  ASSERT_TRUE(open_cached(file) && write(file, 3, "DD"));
  const FileSizeLimit full_disk(6);
  EXPECT_FALSE(file.close());
  EXPECT_TRUE(File("blocks", kOpenReadOnly, kShareDenyReadWrite));
}

TEST(BlkIoBuf, ReadingAheadLosesNoChangeAndSpansSeveralTransfers) {
  const TempDrive drive;
  constexpr u32 kBlocks = 70000;
  // Blocks a power of two apart differ, as 251 is odd, so a transfer put in the wrong place shows
  // up.
  const auto block = [](u32 n) { return std::string{static_cast<char>(n % 251), '.'}; };
  std::string content;
  for (u32 n = 0; n < kBlocks; ++n) content += block(n);
  drive.write("blocks", content);

  BlkIoBuf file(2);
  ASSERT_TRUE(open_cached(file) && write(file, 1, "BB"));
  file.widen_cache(std::size_t{4} << 20U);
  ASSERT_TRUE(write(file, 2, "CC"));
  file.read_ahead();
  // With the file emptied, the reads below can succeed only from the cache.
  drive.write("blocks", "");

  EXPECT_EQ(read(file, 1) + read(file, 2), "BBCC");
  for (u32 n = 3; n < kBlocks; ++n) ASSERT_EQ(read(file, n), block(n)) << n;
}

}  // namespace
}  // namespace velmora::test
