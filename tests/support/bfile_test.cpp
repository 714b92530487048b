/*
 * Checks the buffered file calls against real files on a temporary drive, comparing what they
 * return and what reaches the disk with plain strings. The last argument of bfile_open sets the
 * buffer size, chosen so that transfers stay inside the window, start at its edge or run across
 * it. Written bytes can wait in the buffer, so the disk is compared after bfile_close.
 */
#include "support/bfile.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <random>

#include "harness/process.h"
#include "harness/temp_drive.h"

namespace velmora::test {
namespace {

constexpr unsigned kReadWrite = kBFileRead | kBFileWrite;

TEST(BFile, AgreesWithAStringThroughRandomReadsWritesAndSeeks) {
  const TempDrive drive;
  const auto file = bfile_open("data", kReadWrite | kBFileCreate, 0, 16);
  std::mt19937 random(1);
  std::string model;
  std::size_t position = 0;
  for (int step = 0; step < 5000; ++step) {
    std::string bytes(1 + random() % 40, static_cast<char>('a' + step % 26));
    switch (random() % 4) {
      case 0:
        ASSERT_EQ(bfile_puts(*file, bytes), 0);
        // A seek can land up to 7 bytes past the end, and a write there leaves zeros in the gap:
        // with 10 bytes and position 13, the model first gains three.
        model.resize(std::max(model.size(), position));
        model.replace(position, bytes.size(), bytes);
        position += bytes.size();
        break;
      case 1:
        bytes.resize(static_cast<std::size_t>(bfile_read(*file, bytes_of(bytes))));
        // Past the end nothing is read, and the clamp keeps substr from throwing.
        ASSERT_EQ(bytes, model.substr(std::min(position, model.size()), bytes.size()));
        position += bytes.size();
        break;
      case 2:
        position = random() % (model.size() + 8);
        bfile_seek(*file, static_cast<i64>(position) - bfile_tell(*file), kBFileFromCurrent);
        break;
      default: position = model.size(); bfile_seek(*file, 0, kBFileFromEnd);
    }
    ASSERT_EQ(bfile_tell(*file), position) << "step " << step;
  }
  EXPECT_EQ(bfile_close(*file), 0);
  EXPECT_EQ(bfile_close(*file), -1);
  EXPECT_TRUE(drive.read("data") == model);
}

TEST(BFile, WritesBackOnlyWhatChanged) {
  const TempDrive drive;
  drive.write("data", "aaaaaaaa");
  const auto file = bfile_open("data", kReadWrite, kBFileDenyNone, 512);
  // This one read buffers all eight old bytes; if the close wrote the whole window back, the file
  // would hold aXYaaaaa.
  EXPECT_EQ(bfile_getc(*file), 'a');
  drive.write("data", "bbbbbbbb");
  EXPECT_EQ(bfile_puts(*file, "XY"), 0);
  EXPECT_EQ(bfile_close(*file), 0);
  EXPECT_EQ(drive.read("data"), "bXYbbbbb");
}

TEST(BFile, AWriteAfterTheWindowsLastByteBringsNoStaleBytesAlong) {
  const TempDrive drive;
  drive.write("data", "abcdefgh");
  const auto file = bfile_open("data", kReadWrite, kBFileDenyNone, 4);
  for (const char c : {'a', 'b', 'c', 'd'}) EXPECT_EQ(bfile_getc(*file), c);
  // The four reads used up the window, so X belongs at offset 4, just beyond it.
  EXPECT_EQ(bfile_puts(*file, "X"), 0);
  EXPECT_EQ(bfile_close(*file), 0);
  EXPECT_EQ(drive.read("data"), "abcdXfgh");
}

TEST(BFile, AppendsAtTheEndAndKeepsToItsModes) {
  const TempDrive drive;
  drive.write("log", "old ");
  const auto file =
      bfile_open("log", kBFileWrite | kBFileAppend, kBFileDenyWrite | kBFileDenyRead, 40000);
  EXPECT_EQ(file->buffer.size(), 16384U);
  EXPECT_EQ(bfile_open("log", kBFileWrite, 0, 512), nullptr);
  EXPECT_EQ(bfile_puts(*bfile_open("log", kBFileRead, 0, 512), "x"), -1);
  EXPECT_EQ(bfile_read(*file, {}), -1);
  EXPECT_EQ(errno, 6);
  EXPECT_EQ(bfile_puts(*file, "new"), 0);
  EXPECT_EQ(bfile_close(*file), 0);
  EXPECT_EQ(drive.read("log"), "old new");
}

TEST(BFile, BytesThatCouldNotBeFlushedStayWhereTheyBelong) {
  const TempDrive drive;
  drive.write("data", "0123");
  const auto file = bfile_open("data", kReadWrite, 0, 512);
  bfile_seek(*file, 4, kBFileFromStart);
  bfile_puts(*file, "45");
  {
    const FileSizeLimit full(4);
    // Seeking away has to flush "45" first, which the 4-byte limit prevents. The position stays 6
    // and the bytes stay buffered, so the close can write them once the limit is gone.
    EXPECT_EQ(bfile_seek(*file, 0, kBFileFromStart), -1);
  }
  EXPECT_EQ(bfile_tell(*file), 6);
  EXPECT_EQ(bfile_close(*file), 0);
  EXPECT_EQ(drive.read("data"), "012345");
}

TEST(BFile, GivesLongLinesInPieces) {
  const TempDrive drive;
  drive.write("text", "123456789abcdefghiABCDEFG\r\n\r\nlast");
  const auto file = bfile_open("text", kBFileRead, 0, 8);
  std::vector<std::string> lines;
  // A limit of 10 gives at most 9 characters, so the 25-character line comes as 9, 9 and 7.
  for (std::string line; bfile_gets(line, 10, *file);) lines.push_back(line);
  EXPECT_THAT(lines, ::testing::ElementsAre("123456789", "abcdefghi", "ABCDEFG", "", "last"));
}

}  // namespace
}  // namespace velmora::test
