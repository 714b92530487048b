// The `*.msg` driver and its files.

#include "fixture.h"
#include "support/file.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;

using Sdm = MsgBaseTest;

constexpr u16 kEcho = kMapiTypeSdm | kMapiTypeEcho;
// A date word packs years since 1980, month and day as 7, 4 and 5 bits; a time word packs hour,
// minute and two-second units as 5, 6 and 5 bits. So 16, 3, 5 makes 0x2065 and 9, 7, 1 makes
// 0x48E1, the words that the layout test expects.
const DosStamp kMarch1996{16 << 9 | 3 << 5 | 5, 9 << 11 | 7 << 5 | 1};  // the 5th, 09:07:02

// The header takes 190 bytes: 36 + 36 + 72 for names and subject, 20 for the date text and 13
// words. All of it is zero here.
std::string file_of(std::string_view text) { return zeros(190) + std::string(text); }

MsgHeader header_of(const OpenArea& area, u32 number) {
  MsgHeader header;
  EXPECT_TRUE(OpenMsg(area, MsgMode::kRead, number).read_header(header));
  return header;
}

TEST_F(Sdm, StoresTheBytesOfItsLayoutAndReadsThemBack) {
  const OpenArea area = open_base(kMapiTypeSdm);
  // Attributes, reply link and arrival date are chosen to show what a 16-bit layout keeps: 0x10105
  // is stored as 0x105, 0x10007 as 7, and of the two replies only the first has a word.
  MsgHeader header{.attributes = 0x10105,
                   .origin = {2, 250, 10, 3},
                   .destination = {1, 100, 20, 4},
                   .date_written = kMarch1996,
                   .date_arrived = {0x2066, 0x1234},
                   .reply_to = 0x10007,
                   .replies = {8, 9}};
  header.from = "Ann";
  header.to = "Bob";
  header.subject = "Tea";
  OpenMsg msg(area, MsgMode::kCreate, kMsgNew);
  ASSERT_EQ(area->ops->write_msg(msg.get(), false, &header, terminated("Hi\r"), 0, "\1PID: x"), 0);
  // Zones have no word of their own and travel in the INTL line. The points 3 and 4 are in FMPT
  // and TOPT, and also match the words 3 and 0xFFFC, which is -4 in 16 bits.
  const std::string bytes =
      field("Ann", 36) + field("Bob", 36) + field("Tea", 72) + terminated("05 Mar 96  09:07:02") +
      word(3) + word(20) + word(10) + word(0xFFFC) + word(250) + word(100) + word(0x2065) +
      word(0x48E1) + word(0x2066) + word(0x1234) + word(7) + word(0x105) + word(8) +
      terminated("\1INTL 1:100/20 2:250/10\r\1FMPT 3\r\1TOPT 4\r\1PID: x\rHi\r");
  EXPECT_EQ(drive.read("base/1.msg"), bytes);

  // From here the header holds what must come back: the values cut to their low words, one reply,
  // and the date text that the write derived from the stamp.
  header.attributes = 0x105;
  header.reply_to = 7;
  header.replies = {8};
  header.date_text = "05 Mar 96  09:07:02";
  msg = OpenMsg(area, MsgMode::kRead, 1);
  // The second reading shows that the first leaves nothing behind in the handle that changes the
  // result.
  for (int reading = 0; reading < 2; ++reading) {
    MsgHeader read_back;
    ASSERT_TRUE(msg.read_header(read_back));
    EXPECT_EQ(text_of(bytes_of(read_back)), text_of(bytes_of(header)));
  }
  // The address lines are taken out of the control text again, so only the caller's own line is
  // returned.
  EXPECT_EQ(load(area, 1), (Message{"Bob", terminated("Hi\r"), "\1PID: x"}));
}

TEST_F(Sdm, AddsOnlyTheAddressLinesThatAreMissingAndNeverOverAText) {
  const OpenArea area = open_base(kMapiTypeSdm);
  MsgHeader header{.origin = {2, 250, 10, 3}, .destination = {1, 100, 20}};
  const auto write_as = [&](MsgMode mode, std::string_view ctrl) {
    const OpenMsg msg(area, mode, 1);
    EXPECT_EQ(area->ops->write_msg(msg.get(), false, &header, {}, 0, ctrl), 0);
    return drive.read("base/1.msg").substr(190);
  };
  // The lower-case intl counts as present, but the lower-case fmpt does not, so FMPT 3 is added
  // before it. Destination point 0 needs no TOPT.
  EXPECT_EQ(write_as(MsgMode::kCreate, "\1intl x\1fmpt 3"), "\1FMPT 3\r\1intl x\r\1fmpt 3\r");
  // Rewriting the header alone leaves the bytes after it as they were, with no second set of
  // address lines.
  EXPECT_EQ(write_as(MsgMode::kWrite, ""), "\1FMPT 3\r\1intl x\r\1fmpt 3\r");
  // The date text starts at 36 + 36 + 72 = 144. A zero stamp is written as the first day of 1980.
  EXPECT_EQ(drive.read("base/1.msg").substr(144, 20), terminated("01 Jan 80  00:00:00"));
}

TEST_F(Sdm, ReadsWhatOtherProgramsToss) {
  // The j's fill the text fields without a terminator, so reading must end the from-name itself,
  // after 35 characters, and clear what follows the terminator of the to-name. The word 5 must not
  // be read as an origin point.
  std::string file = std::string(164, 'j') + word(5) + zeros(24) + "Hi";
  file = patched(file, 36, terminated("B\tob\xE9"));
  file = patched(file, 144, terminated("05 Mar 96  09:07:02"));
  const struct {
    u32 date, time;
    DosStamp read_as;
  } cases[] = {{0, 0, kMarch1996},
               {0x2060, 0, kMarch1996},       // day 0
               {0x0C21, 0, kMarch1996},       // 1986
               {0x2021, 0xC000, kMarch1996},  // hour 24
               {0x2021, 0x0780, kMarch1996},  // minute 60
               {0x0FE1, 0xBF7F, {0x0FE1, 0xBF7F}}};
  // The written stamp is at 164 + 6 words = 176. A year before 1987, day 0, hour 24 or minute 60
  // makes the date text count instead. The last case is kept: 0x0FE1 is 1987 with month 15, and
  // 0xBF7F is 23:59 with 31 two-second units, so neither month nor seconds are checked. The
  // arrival stamp stays zero and takes its value from the text.
  for (const auto& [date, time, read_as] : cases) {
    drive.write("base/12.MSG", patched(file, 176, word(date) + word(time)));
    const MsgHeader header = header_of(open_base(kMapiTypeSdm), 12);
    EXPECT_EQ(text_of(bytes_of(header.from)), field(std::string(35, 'j'), 36));
    EXPECT_EQ(text_of(bytes_of(header.to)), field("B ob\xE9", 36));
    EXPECT_EQ(header.origin, NodeAddr{1});
    EXPECT_EQ(header.date_written, read_as);
    EXPECT_EQ(header.date_arrived, kMarch1996);
  }
}

TEST_F(Sdm, ListsTheFilesThatAreMessagesWhateverTheirCase) {
  for (const char* name :
       {"1.msg", "3.Msg", "10.MSG", "10.msg", "notes.msg", "0.msg", "65540.msg"}) {
    // 65540 is 65536 + 4, so it would show up as message 4 if the number were cut to 16 bits. Of
    // the two files numbered 10, the lower-case one is read.
    drive.write(std::string("base/") + name, file_of(name));
  }
  drive.write("base/11.MSG", "too short");
  const OpenArea area("BASE\\", AreaMode::kOpen, kMapiTypeSdm);
  const AreaOps& ops = *area->ops;
  EXPECT_EQ(area->count, 3);
  EXPECT_EQ(texts(area), "1.msg ? 3.Msg ? ? ? ? ? ? 10.msg");
  EXPECT_MAPI_FAILURE(ops.uid_to_number(area.get(), 5, UidMatch::kExact), 0, kMapiNotFound);
  EXPECT_EQ(ops.uid_to_number(area.get(), 5, UidMatch::kNext), 10);
  EXPECT_EQ(ops.uid_to_number(area.get(), 5, UidMatch::kPrior), 3);
  EXPECT_MAPI_FAILURE(ops.kill_msg(area.get(), 65537), -1, kMapiNotFound);

  // The short file is no message, yet its number is taken: the new message becomes 12 and leaves
  // 11.MSG alone.
  ASSERT_TRUE(store(area, {.text = "new"}));
  EXPECT_EQ(area->highest, 12);
  EXPECT_EQ(drive.read("base/11.MSG"), "too short");
  ASSERT_TRUE(store(area, {.text = "3"}, 3));
  EXPECT_EQ(drive.read("base/3.Msg").substr(190), "3");
  ASSERT_EQ(ops.kill_msg(area.get(), 12), 0);
  // The highest number falls back to the last real message, passing over the short file.
  EXPECT_EQ(area->highest, 10);
}

TEST_F(Sdm, NumbersAreUnsignedAndEndAt65535) {
  drive.write("base/32767.msg", file_of("low"));
  drive.write("base/32768.msg", file_of("high"));
  const OpenArea area = open_base(kMapiTypeSdm);
  EXPECT_EQ(load(area, kMsgNext)->text, "low");
  EXPECT_EQ(load(area, kMsgNext)->text, "high");
  // With 65534 in place, one number is left for a new message. After that, storing fails instead
  // of wrapping round, and the explicit 65537 is refused instead of becoming 1; the listing shows
  // that neither left a file.
  ASSERT_TRUE(store(area, {}, 65534));
  ASSERT_TRUE(store(area, {}));
  EXPECT_MAPI_FAILURE(store(area, {}), false, kMapiBadFile);
  EXPECT_MAPI_FAILURE(store(area, {}, 65537), false, kMapiBadArgument);
  EXPECT_THAT(drive.list("base"), ElementsAre("32767.msg", "32768.msg", "65534.msg", "65535.msg"));
}

TEST_F(Sdm, TwoNodesNeverTakeTheSameNumber) {
  const OpenArea ours = open_base(kMapiTypeSdm);
  const OpenArea theirs = open_base(kMapiTypeSdm);
  // Creating takes number 1 at once, before anything is written. The other area was opened
  // earlier, while the base was empty, and must still find 1 taken and go on to 2.
  const OpenMsg first(ours, MsgMode::kCreate, kMsgNew);
  ASSERT_TRUE(store(theirs, {.text = "2"}));
  ASSERT_TRUE(store(ours, {.text = "3"}));
  ASSERT_TRUE(write(first, {.text = "1"}));
  EXPECT_EQ(texts(ours), "1 2 3");

  const AreaOps& ops = *theirs->ops;
  EXPECT_MAPI_FAILURE(ops.next_uid(theirs.get()), 0, kMapiNotLocked);
  ASSERT_EQ(ops.lock_area(theirs.get()), 0);
  ASSERT_TRUE(store(theirs, {.text = "4"}));
  EXPECT_EQ(ops.next_uid(theirs.get()), 5);
  EXPECT_EQ(texts(open_base(kMapiTypeSdm)), "1 2 3 4");
}

TEST_F(Sdm, AnAbandonedFileStaysForANodeThatHasTakenItOver) {
  const OpenArea area = open_base(kMapiTypeSdm);
  OpenMsg abandoned(area, MsgMode::kCreate, kMsgNew);
  // The second handle must be open before the close and write after it: if closing removed the
  // still empty file, these bytes would go to a file without a name and "theirs" would be lost.
  File board("base/1.msg", kOpenReadWrite);
  ASSERT_TRUE(abandoned.close());
  ASSERT_TRUE(board.write_all(bytes_of(file_of("theirs"))));
  ASSERT_TRUE(store(area, {.text = "ours"}));
  EXPECT_EQ(texts(area), "theirs ours");
}

TEST_F(Sdm, ACreatedMessageIsEmptyAndStillGetsItsAddressLines) {
  drive.write("base/1.msg", file_of("\1PID: x\rThe message that is replaced"));
  const OpenArea area = open_base(kMapiTypeSdm);
  const AreaOps& ops = *area->ops;
  const MsgHeader header{.origin = {1}, .destination = {1, 0, 0, 4}};
  // Number 1 replaces an existing message and number 2 is new; both must start empty. The old text
  // of message 1 therefore does not keep the TOPT line from being added.
  for (const u32 number : {1U, 2U}) {
    const OpenMsg msg(area, MsgMode::kCreate, number);
    EXPECT_EQ(ops.text_len(msg.get()), 0);
    EXPECT_EQ(ops.ctrl_len(msg.get()), kMapiFailed);
    ASSERT_EQ(ops.write_msg(msg.get(), false, &header, "Hi", 2, {}), 0);
    EXPECT_EQ(drive.read("base/" + std::to_string(number) + ".msg").substr(190), "\1TOPT 4\rHi");
  }
}

TEST_F(Sdm, ReportsWhatTheFileRefuses) {
  OpenArea area = open_base(kMapiTypeSdm);
  store_numbered(area, 1);
  MsgHeader header;
  EXPECT_MAPI_FAILURE(OpenMsg(area, MsgMode::kWrite, 1).read_header(header), false, kMapiBadFile);
  {
    // The limit of 100 bytes is below the 190 of a header, so the write fails part way. The count
    // of 1 afterwards shows that the failed message leaves no file.
    const FileSizeLimit full_disk(100);
    EXPECT_MAPI_FAILURE(store(area, {}), false, kMapiWriteError);
  }
  EXPECT_EQ(open_base(kMapiTypeSdm)->count, 1);

  OpenMsg msg(area, MsgMode::kRead, 1);
  EXPECT_MAPI_FAILURE(write(msg, {}), false, kMapiWriteError);
  // One byte short of a header, changed while the handle is open: the header is read from the file
  // at each call.
  drive.write("base/1.msg", zeros(189));
  EXPECT_MAPI_FAILURE(msg.read_header(header), false, kMapiBadFile);
  EXPECT_MAPI_FAILURE(area.close(), false, kMapiStillOpen);
  EXPECT_TRUE(msg.close() && area.close());
}

TEST_F(Sdm, KeepsTheMarkOfAnEchoAreaInMessage1) {
  OpenArea area = open_base(kEcho);
  const AreaOps& ops = *area->ops;
  store_numbered(area, 3);
  EXPECT_EQ(ops.get_hwm(area.get()), 0);
  // In an echo area message 1 is reserved, so the three stored messages are 2 to 4 and the mark
  // names the last one.
  ASSERT_EQ(ops.set_hwm(area.get(), 4), 0);
  ASSERT_TRUE(area.close());

  const std::string file = drive.read("base/1.msg");
  const std::string name = field("-=|\xffVortelMail\xff|=-", 36);
  EXPECT_EQ(file.substr(0, 144), name + name + field("High wadda' mark", 72));
  // Offset 184 is the word that holds the reply link in an ordinary message; here it carries the
  // mark.
  EXPECT_EQ(file.substr(184),
            word(4) + word(0x10D) + word(0) +
                "NOECHO\r\rPlease ignore.  This message is only used by the VortelMail system to "
                "store\rthe high water mark for each conference area.\r" +
                terminated(std::string(29, '\r')));

  area = open_base(kEcho);
  // Deleting the marked message moves the mark down to 3, the message before it.
  ASSERT_EQ(ops.kill_msg(area.get(), 4), 0);
  ASSERT_TRUE(area.close());
  EXPECT_EQ(ops.get_hwm(open_base(kEcho).get()), 3);
}

TEST_F(Sdm, TheMarkSparesARealMessage1OutsideAnEchoArea) {
  const auto mark_after_setting = [](u32 mark) {
    OpenArea area = open_base(kMapiTypeSdm);
    const AreaOps& ops = *area->ops;
    EXPECT_TRUE(ops.set_hwm(area.get(), mark) == 0 && area.close());
    return ops.get_hwm(open_base(kMapiTypeSdm).get());
  };
  // The first call makes message 1 to hold the mark, and the second recognises that message and
  // updates it. With a real message 1, setting still reports success but stores nothing, so the
  // mark reads 0.
  EXPECT_EQ(mark_after_setting(5), 5);
  EXPECT_EQ(mark_after_setting(6), 6);
  drive.write("base/1.msg", file_of("real"));
  EXPECT_EQ(mark_after_setting(7), 0);
  EXPECT_EQ(drive.read("base/1.msg"), file_of("real"));
}

}  // namespace
}  // namespace velmora::test
