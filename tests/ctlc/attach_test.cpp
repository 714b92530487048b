/*
 * Checks the file attach database: the compiler creates it when the Session section names it,
 * records are filled, stored and found again, and a failed creation is cleaned up. A record has to
 * be filled before it is inserted, and a found one is compared with it byte for byte.
 */
#include <gmock/gmock.h>

#include "board.h"
#include "ctlc/l_attach.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string kAttachBase = "Session\nAttach Base att\nEnd\n";

TEST(Attach, GraltCreatesTheDatabaseOnceAndTheBoardCanFillIt) {
  const Board board;
  EXPECT_FALSE(attach_open("att"));
  board.compile(kAttachBase);
  for (const char* name : {"att.db", "att.i00", "att.i01", "att.i02"}) {
    EXPECT_TRUE(board.exists(name)) << name;
  }

  AttachRecord record;
  attach_fill(record, "Ann Lee", "Mail", 7, "Bo", "a.txt");
  DbHandle table = attach_open("att");
  ASSERT_TRUE(table && db_insert(*table, bytes_of(record)) && attach_close(std::move(table)));
  // The second run must leave the filled database as it is.
  board.compile(kAttachBase);

  AttachRecord found;
  const std::string name = field("ANN LEE", 36);
  // The first key is empty, so the search goes by the second. The record was filled with "Ann
  // Lee", so a match also shows that case is ignored.
  const ConstBytes keys[] = {{}, bytes_of(name)};
  table = attach_open("att");
  ASSERT_TRUE(table && db_find(*table, keys, nullptr, bytes_of(found)));
  EXPECT_EQ(text_of(bytes_of(found)), text_of(bytes_of(record)));
}

TEST(Attach, ADatabaseThatCannotBeMadeWarnsOnEveryRun) {
  const Board board;
  board.make_directory("att.i01");
  for (int i = 0; i < 2; ++i) {
    const RunResult result = board.compile(kAttachBase);
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.out, HasSubstr("Warning!  Can't create file attach database `att'!\n"));
  }
}

TEST(Attach, AFailedCreationRemovesWhatItMadeAndNothingElse) {
  const Board board;
  board.write("att.i02", "not ours");
  board.compile(kAttachBase, {"-m"}, {.file_size_limit = 1024});  // the second index is larger
  EXPECT_THAT(board.drive.list("vel"), ElementsAre("att.i02", "vel.ctl"));
}

TEST(Attach, ARecordIsFilledAfresh) {
  AttachRecord record{.Attributes = 1, .DateReceived = {1, 1}};
  attach_fill(record, std::string(40, 't'), "Mail", 70000, "Bo", "a.txt");

  const std::string_view bytes = text_of(bytes_of(record));
  // The name is cut to 35 characters and a terminator. The zero at the end replaces the attributes
  // set above.
  EXPECT_EQ(bytes.substr(4, 264), field(std::string(35, 't'), 36) + field("Mail", 64) +
                                      dword(70000) + field("Bo", 36) + field("a.txt", 120) +
                                      dword(0));
  EXPECT_NE(word_at(bytes, 268), 0U);
  EXPECT_EQ(dword_at(bytes, 272), 0U);

  AttachRecord next;
  attach_fill(next, "", "", 0, "", "");
  // The low three bits of the number go up by one with each fill, and 7 is followed by 0.
  EXPECT_EQ(next.AttachID % 8, (record.AttachID + 1) % 8);
}

TEST(Attach, IdsCompareByTheirLowHalves) {
  EXPECT_EQ(attach_compare_id(bytes_of(dword(0x10005)), bytes_of(dword(0x20005))), 0);
  // As a signed 16-bit number 0xFFFF is -1, and -1 - 1 = -2.
  EXPECT_EQ(attach_compare_id(bytes_of(dword(0xFFFF)), bytes_of(dword(1))), -2);
}

}  // namespace
}  // namespace velmora::test
