/*
 * Runs `pinlast` on a directory of messages and on a Vortel base, and checks the lastread file
 * that it makes. A directory gets 16-bit message numbers in a file inside it, a base gets 32-bit
 * UIDs in a file beside it. The fixture builds both areas anew for each test, so a test may spoil
 * them.
 */
#include <gmock/gmock.h>

#include "harness/bytes.h"
#include "harness/process.h"
#include "harness/temp_drive.h"
#include "msgbase/mapi.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;

/// A `*.msg` area "net" of messages 2 and 7, and a Vortel base "chat" of the UIDs 2 and 3.
class Pinlast : public ::testing::Test {
 protected:
  void SetUp() override {
    drive.write("net/2.msg", zeros(191));
    drive.write("net/7.MSG", zeros(191));

    OpenArea area("chat", AreaMode::kCreate, kMapiTypeVortel);
    ASSERT_TRUE(area);
    for (int i = 0; i < 3; ++i) {
      const MsgHeader header{};
      OpenMsg msg(area, MsgMode::kCreate, kMsgNew);
      ASSERT_EQ(area->ops->write_msg(msg.get(), false, &header, "hi", 2, ""), 0);
      ASSERT_TRUE(msg.close());
    }
    // Killing message 1 leaves UIDs 2 and 3 as messages 1 and 2, so writing a number in place of a
    // UID shows up.
    ASSERT_EQ(area->ops->kill_msg(area.get(), 1), 0);
    ASSERT_TRUE(area.close());
  }

  const TempDrive drive;
};

TEST_F(Pinlast, WritesMessageNumbersInsideADirectoryHoweverItIsNamed) {
  for (const char* area : {"C:\\Net\\", "net/", "NET"}) {
    // The 50 old bytes are more than the 6 expected, so the file has to be cut and not just
    // overwritten.
    drive.write("net/lastread.bbs", std::string(50, 'o'));
    const RunResult result = run("pinlast", {area, "3"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              "Highest message number is 7.\nSetting message number for all 3 users to 7.\n"
              "Creating lastread file...\nDone!\n");
    EXPECT_EQ(drive.read("net/lastread.bbs"), word(7) + word(7) + word(7));
  }
  // A path joined without its separator would leave another file here, beside "net".
  EXPECT_THAT(drive.list(), ElementsAre("chat.vtd", "chat.vti", "net"));

  // A number given for a directory need not belong to a message: 40000 is taken though the highest
  // is 7.
  EXPECT_EQ(run("pinlast", {"net", "1", "40000"}).status, 0);
  EXPECT_EQ(drive.read("net/lastread.bbs"), word(40000));
  EXPECT_EQ(run("pinlast", {"net", "0"}).status, 0);
  EXPECT_EQ(drive.read("net/lastread.bbs"), "");
}

TEST_F(Pinlast, WritesUidsBesideAVortelBase) {
  EXPECT_EQ(run("pinlast", {"$chat", "2"}).status, 0);
  // Without a number the last message is used, which is message 2 with UID 3. Below, message 1
  // gives UID 2.
  EXPECT_EQ(drive.read("chat.vtl"), dword(3) + dword(3));
  EXPECT_EQ(run("pinlast", {"$C:\\CHAT", "1", "1"}).status, 0);
  EXPECT_EQ(drive.read("chat.vtl"), dword(2));
}

TEST_F(Pinlast, ReportsEachFailureWithStatus1) {
  drive.make_directory("empty");
  drive.write("net/lastread.bbs", "kept");
  drive.make_read_only("net/lastread.bbs");
  const std::string not_found = "Error!  Message not found!\n";
  const std::string hint = "!\n(use \"$d:path\\areaname\" for Vortel-format areas!)\n";
  // Large numbers must not be cut: 65537 in 16 bits and 4294967297 in 32 bits would both become
  // message 1, which exists. In "$chat" 3 is a UID but no message number, so it is not found.
  // "net" with one user passes every check and fails only on the read-only file.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"net"}, "add a '$' to the beginning of the path.\n"},
      {{"missing\\", "1"}, "Error!  Can't open message area missing\\" + hint},
      {{"$missing", "1"}, "Error!  Can't open message area $missing" + hint},
      {{"empty", "1"}, "users to 0.\n" + not_found},
      {{"$chat", "1", "3"}, not_found},
      {{"$chat", "1", "65537"}, "users to 65537.\n" + not_found},
      {{"$chat", "1", "4294967297"}, not_found},
      {{"net", "1", "70000"}, "users to 70000.\n" + not_found},
      {{"net", "1", "-1"}, not_found},
      {{"net", "65536"}, "Error!  The number of users must be from 0 to 65535!\n"},
      {{"net", "-1"}, "Error!  The number of users must be from 0 to 65535!\n"},
      {{"net", "1"}, "Error opening net\\lastread.bbs for write!\n"},
      {{"$chat", "1000"}, "Error writing to lastread file!\n"},
  };
  for (const auto& [args, message] : cases) {
    // 1000 users of 4 bytes need 4000 bytes, one more than the limit.
    const RunResult result = run("pinlast", args, {.file_size_limit = 3999});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, EndsWith(message));
  }
  // The failed write leaves "chat.vtl" behind, while the missing areas are not created.
  EXPECT_THAT(drive.list(), ElementsAre("chat.vtd", "chat.vti", "chat.vtl", "empty", "net"));
}

}  // namespace
}  // namespace velmora::test
