/*
 * Checks the DOS-style file layer and the text streams above it against real files in a temporary
 * directory. A test puts content in place through TempDrive, works on it through handles, File or
 * the streams, and often reads the bytes back through the drive, apart from the layer under test.
 * Sharing rules act between handles that are open at the same time, so the order in which a test
 * opens and closes them matters.
 */
#include <gmock/gmock.h>

#include <cerrno>

#include "harness/process.h"
#include "harness/temp_drive.h"
#include "support/file.h"
#include "support/stream.h"

namespace velmora::test {
namespace {

using namespace std::string_view_literals;
using ::testing::ElementsAre;

constexpr unsigned kReplace = kOpenWriteOnly | kOpenCreate | kOpenTruncate;

TEST(FileLayer, AFailedOpenGivesTheDosCodeAndLeavesTheFileWhole) {
  // Each row must fail with -1 and its own code: 2 for a missing file, 3 for a missing directory,
  // 5 for refused access, 32 for the conflict with `holder`, and 80 because PLAIN finds plain
  // whatever the case.
  const TempDrive drive;
  for (const char* name : {"plain", "held", "protected"}) drive.write(name, "content");
  drive.make_read_only("protected");
  const File holder("held", kOpenReadOnly, kShareDenyWrite);
  const struct {
    const char* name;
    unsigned flags;
    int error;
  } cases[] = {
      {"missing", kOpenReadOnly, 2},
      {"missing\\file", kReplace, 3},
      {"protected", kReplace, 5},
      {"held", kReplace, 32},
      {"PLAIN", kReplace | kOpenExclusive, 80},
      {"plain", kOpenReadOnly | kOpenTruncate, 5},
  };
  for (const auto& [name, flags, error] : cases) {
    EXPECT_EQ(fio_open(name, flags), -1) << name;
    EXPECT_EQ(errno, error) << name;
  }
  EXPECT_THAT(drive.list(), ElementsAre("held", "plain", "protected"));
  for (const std::string& name : drive.list()) EXPECT_EQ(drive.read(name), "content");
}

TEST(FileLayer, ANewFileHoldsTheModeAskedForUnlessTheReopenIsOff) {
  const TempDrive drive;
  for (const bool no_reopen : {true, false}) {
    drive.remove("new");
    dosio_no_share_reopen = no_reopen;
    const File file("new", kReplace, kShareDenyWrite);
    std::string buffer(1, '\0');
    // With the reopen off, the handle reads 0 bytes from the empty file and a second writer gets
    // in; otherwise both are refused.
    EXPECT_EQ(fio_read(file.handle(), bytes_of(buffer)), no_reopen ? 0 : -1);
    EXPECT_EQ(static_cast<bool>(File("new", kOpenWriteOnly)), no_reopen);
  }
}

TEST(FileLayer, OnlyTheHandleLayerHeedsThePermission) {
  const TempDrive drive;
  fio_close(fio_open("writable", kReplace, 0));
  fio_close(dosio_open("protected", kReplace, 0));
  EXPECT_TRUE(File("writable", kOpenWriteOnly));
  EXPECT_FALSE(File("protected", kOpenWriteOnly));
}

TEST(FileLayer, AppendMovesOnceAndOnlyARawEmptyWriteSetsTheLength) {
  const TempDrive drive;
  drive.write("log", "0123");
  File file("log", kOpenWriteOnly | kOpenAppend);
  EXPECT_TRUE(file.write_all(bytes_of("45"sv)));
  // The append moves the position just once: 45 lands at the end, but x goes to offset 1 and
  // replaces one byte. The position is then 2, where the raw empty write cuts 0x2345 to 0x.
  EXPECT_EQ(fio_lseek(file.handle(), 1, 5), 1);
  EXPECT_TRUE(file.write_all(bytes_of("x"sv)) && file.write_all({}));
  EXPECT_EQ(drive.read("log"), "0x2345");
  EXPECT_EQ(fio_write(file.handle(), {}), 0);
  EXPECT_EQ(drive.read("log"), "0x");
}

TEST(FileLayer, DuplicatesSharePositionAndModeAndOutliveTheFirstHandle) {
  const TempDrive drive;
  drive.write("a", "abc");
  drive.write("b", "xyz");
  File first("a", kOpenReadOnly | kOpenBinary);
  const File copy(fio_dup(first.handle()));
  File replaced("b", kOpenWriteOnly, kShareDenyReadWrite);
  ASSERT_EQ(fio_dup2(first.handle(), replaced.handle()), 0);
  // b was open with all sharing denied; that it opens now shows that dup2 closed the file formerly
  // behind the handle.
  EXPECT_TRUE(File("b", kOpenReadOnly));

  const int stale = first.handle();
  ASSERT_TRUE(first.seek(1) && first.close());
  EXPECT_EQ(fio_tell(copy.handle()), 1);
  EXPECT_EQ(replaced.read_rest(), "bc");
  EXPECT_TRUE(dosio_mode(replaced.handle()).binary);

  errno = 77;
  EXPECT_EQ(fio_close(stale), -1);
  EXPECT_EQ(errno, 77);
  EXPECT_FALSE(dosio_mode(stale).readable);
}

TEST(Streams, TextComesInBoundedLinesAndEndsAtTheEndMark) {
  const TempDrive drive;
  const std::string content =
      "one\r\n\n1234567\nlast\x1a"
      "beyond";
  drive.write("text", content);

  InStream text("text");
  std::vector<std::string> lines;
  // With a bound of 5, 1234567 comes as 12345 and then 67 with its line end.
  for (std::string line; text.read_line(line, 5);) lines.push_back(line);
  EXPECT_THAT(lines, ElementsAre("one\n", "\n", "12345", "67\n", "last"));
  EXPECT_FALSE(text.failed());
  EXPECT_EQ(InStream("text", StreamMode::kBinary).read_rest(), content);
}

TEST(Streams, LongTextSurvivesTheRoundTripWithDosLineEnds) {
  const TempDrive drive;
  OutStream out("long");
  std::string written;
  for (int i = 0; i < 30000; ++i) {
    out.print("%05d\n", i);
    written += format_text("%05d\n", i);
  }
  ASSERT_TRUE(out.close());
  EXPECT_EQ(drive.read("long").substr(0, 14), "00000\r\n00001\r\n");
  EXPECT_TRUE(InStream("long").read_rest() == written);
}

TEST(Streams, ReportAFailedReadOrWrite) {
  const TempDrive drive;
  auto out = fio_fopen_shared<OutStream>("file", kOpenWriteOnly);
  out.write("more than fits");
  bool closed = true;
  {
    // The 14 characters still wait in the stream, so the limit of 4 bytes is met only in close,
    // which must report it.
    const FileSizeLimit full(4);
    closed = out.close();
  }
  EXPECT_FALSE(closed);

  File holder("file", kOpenReadWrite);
  ASSERT_TRUE(holder.lock(0, 1));
  InStream in("file");
  EXPECT_FALSE(in.get());
  EXPECT_TRUE(in.failed());
}

}  // namespace
}  // namespace velmora::test
