// A Vortel base in the hands of one process.

#include "fixture.h"
#include "msgbase/vt_area.h"
#include "msgbase/vt_limits.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Vortel = MsgBaseTest;

// An index record without a message. Its uid is 0xFFFFFFFF, whereas the record of a message being
// replaced keeps its own uid.
const std::string kFiller = dword(0) + dword(0xFFFFFFFF) + dword(0xFFFFFFFF);

/// Where message n of `store_numbered` lies, for n up to 10.
constexpr u32 frame_at(u32 n) { return 256 + (n - 1) * (28 + 238 + 1); }

// The 28 bytes before a message. The tests patch these fields by offset: next at 4, prev 8, room
// 12, length 16, ctrl_length 20, type 24. Room is what the frame can hold and may exceed length,
// so the following frame is found by room. Type is 0 for a message and 1 for a free frame.
std::string frame(u32 next, u32 prev, u32 room, u32 length, u32 ctrl_length, u32 type) {
  return dword(0xAFAE4453) + dword(next) + dword(prev) + dword(room) + dword(length) +
         dword(ctrl_length) + word(type) + zeros(2);
}

// The 238 bytes in front of the control data and text: 4 + 36 + 36 + 72 + 8 + 8 + 50 + 4 + 20. The
// uid lies at offset 214.
std::string stored_header(u32 attributes, std::string_view to, u32 uid) {
  const std::string zone_1 = word(1) + zeros(6);
  return dword(attributes | 0x20000) + zeros(36) + field(to, 36) + zeros(72) + zone_1 + zone_1 +
         zeros(50) + dword(uid) + zeros(20);
}

TEST_F(Vortel, StoresTheBytesOfItsLayout) {
  OpenArea area = open_base();
  EXPECT_EQ(drive.read("base.vtd"), word(256) + zeros(18) + dword(1) + field("base", 80) +
                                        zeros(16) + dword(256) + zeros(6) + word(28) + zeros(124));
  EXPECT_EQ(drive.read("base.vti"), "");

  ASSERT_TRUE(store(area, {"All", "Hello", "\1PID"}));  // 238 + 5 + 5 bytes, at 256
  ASSERT_TRUE(store(area, {"Al", "Gone"}));             // 242 bytes, at 532
  ASSERT_TRUE(store(area, {"All", "Hi"}));              // 240 bytes, at 802
  MsgHeader header = header_to("B");
  header.attributes = kMsgAttrRead;
  OpenMsg last(area, MsgMode::kReadWrite, 3);
  ASSERT_EQ(area->ops->write_msg(last.get(), false, &header, {}, 0, {}), 0);
  MsgHeader read_back;
  ASSERT_TRUE(last.read_header(read_back));
  // What is read must equal what was given, without the 0x20000 bit that the stored header
  // carries.
  EXPECT_EQ(text_of(bytes_of(read_back)), text_of(bytes_of(header)));
  ASSERT_EQ(area->ops->kill_msg(area.get(), 2), 0);
  // Message 2 has just been deleted, so this is the third one stored, and the base header records
  // its uid 3, not its number 2.
  ASSERT_EQ(area->ops->set_hwm(area.get(), 2), 0);
  ASSERT_TRUE(vt_set_limits(area.get(), 100000, 70000, 30));
  ASSERT_TRUE(area.close());

  // The limit of 70000 comes back as 4464, which is 70000 - 65536. The data ends at 802 + 28 + 240
  // = 1070. The deleted frame at 532 is both first and last of the free chain, and the two
  // messages left, at 256 and 802, link to each other.
  EXPECT_EQ(drive.read("base.vtd"),
            word(256) + zeros(2) + dword(2) + dword(2) + dword(4464) + dword(3) + dword(4) +
                field("base", 80) + dword(256) + dword(802) + dword(532) + dword(532) +
                dword(1070) + dword(100000) + word(30) + word(28) + zeros(124) +  //
                frame(802, 0, 248, 248, 5, 0) + stored_header(0, "All", 1) + terminated("\1PID") +
                "Hello" +                                                         //
                frame(0, 0, 242, 0, 0, 1) + stored_header(0, "Al", 2) + "Gone" +  //
                frame(0, 256, 240, 240, 0, 0) + stored_header(4, "B", 3) + "Hi");
  EXPECT_EQ(drive.read("base.vti"), dword(256) + dword(1) + dword(0x682C) + dword(802) + dword(3) +
                                        dword(0x80000062) + kFiller);
}

TEST_F(Vortel, EmptiesABaseOnlyWhenAskedOutright) {
  store_numbered(open_base(), 2);
  const std::string data = drive.read("base.vtd");
  // An index that can't be written must not be taken for a missing one; even kCreate is refused
  // here.
  drive.make_read_only("base.vti");
  EXPECT_MAPI_FAILURE(open_base().get(), nullptr, kMapiBadFile);
  EXPECT_FALSE(OpenArea("base", AreaMode::kCreate, kMapiTypeVortel));
  drive.remove("base.vti");
  EXPECT_MAPI_FAILURE(open_base().get(), nullptr, kMapiBadFile);
  EXPECT_THAT(drive.list(), ElementsAre("base.vtd"));
  EXPECT_EQ(drive.read("base.vtd"), data);

  EXPECT_EQ(OpenArea("base", AreaMode::kCreate, kMapiTypeVortel)->count, 0);
  expect_sound(drive);
  drive.remove("base.vti");
  // The base has no messages now, so the same missing index no longer stops it from opening.
  EXPECT_TRUE(open_base());
  EXPECT_TRUE(vt_delete_files("base"));
  EXPECT_THAT(drive.list(), IsEmpty());
}

TEST_F(Vortel, AFailedCreateDeletesOnlyWhatItMade) {
  drive.write("base.vti", "older");
  {
    // The 256-byte base header doesn't fit into 100 bytes, so the new data file fails and is
    // removed again. The index was there before and has to keep its bytes.
    const FileSizeLimit full_disk(100);
    EXPECT_MAPI_FAILURE(open_base().get(), nullptr, kMapiWriteError);
  }
  EXPECT_THAT(drive.list(), ElementsAre("base.vti"));
  EXPECT_EQ(drive.read("base.vti"), "older");
}

TEST_F(Vortel, ClosingTheInterfaceFinishesWhatIsStillOpen) {
  const OpenArea area = open_base();
  const OpenArea other("other", AreaMode::kCreate, kMapiTypeVortel);
  // The area stays locked until mapi_close, which has to finish the index, put back the replaced
  // message 1 and drop the unwritten one.
  ASSERT_EQ(area->ops->lock_area(area.get()), 0);
  store_numbered(area, 2);
  const OpenMsg replacement(area, MsgMode::kCreate, 1);
  const OpenMsg unwritten(area, MsgMode::kCreate, kMsgNew);
  mapi_close();
  EXPECT_EQ(mapi_check_area(area.get()) + mapi_check_area(other.get()), 2);
  EXPECT_EQ(mapi_check_msg(unwritten.get()), 1);
  expect_sound(drive);
  EXPECT_EQ(texts(open_base()), "1 2");
}

TEST_F(Vortel, TakesTheFirstFreeFrameThatFitsThenTheReplacedOne) {
  const OpenArea area = open_base();
  const auto of_length = [](std::size_t length) {
    return Message{.text = std::string(length - 238, 'x')};
  };
  const auto first_frame = [&] { return dword_at(drive.read("base.vti"), 0); };
  // Lengths include the 238-byte header. The frames lie at 256 with room 250, at 534 with 500 and
  // at 1062 with 300; the data ends at 1390.
  for (const u32 length : {250U, 500U, 300U}) ASSERT_TRUE(store(area, of_length(length)));
  for (int n = 0; n < 3; ++n) ASSERT_EQ(area->ops->kill_msg(area.get(), 1), 0);

  // 280 skips the frame of 250 and takes that of 500, although the one of 300 would be a closer
  // fit. The room stays 500.
  ASSERT_TRUE(store(area, of_length(280)));
  EXPECT_EQ(drive.read("base.vtd").substr(534, 28), frame(0, 0, 500, 280, 0, 0));
  // No free frame holds 400, so the message stays in its own of 500.
  ASSERT_TRUE(store(area, of_length(400), 1));
  EXPECT_EQ(first_frame(), 534);
  // The free frame at 1062 is preferred to its own, which would fit too, and the one at 534
  // becomes free.
  ASSERT_TRUE(store(area, of_length(300), 1));
  EXPECT_EQ(first_frame(), 1062);
  ASSERT_TRUE(store(area, of_length(501), 1));
  EXPECT_EQ(first_frame(), 1390);
  expect_sound(drive);
}

TEST_F(Vortel, AFullDiskRefusesTheMessageAndLosesNothing) {
  const OpenArea area = open_base();
  store_numbered(area, 3);
  const std::string data = drive.read("base.vtd");
  {
    // The replacement needs 28 + 238 + 6 = 272 new bytes, and 100 are allowed. The refusal must
    // also put back the frame type that opening the replacement changed.
    const FileSizeLimit full_disk(data.size() + 100);
    EXPECT_MAPI_FAILURE(store(area, {.text = "longer"}, 2), false, kMapiWriteError);
    EXPECT_EQ(drive.read("base.vtd"), data);
    EXPECT_MAPI_FAILURE(store(area, {.text = "4"}), false, kMapiWriteError);
  }
  {
    // A locked area's index is only written at the end, so its room must be had beforehand.
    ASSERT_EQ(area->ops->lock_area(area.get()), 0);
    for (const char* text : {"4", "5"}) ASSERT_TRUE(store(area, {.text = text}));
    const FileSizeLimit full_disk(300);
    EXPECT_MAPI_FAILURE(OpenMsg(area, MsgMode::kCreate, kMsgNew).get(), nullptr, kMapiWriteError);
    EXPECT_EQ(area->ops->unlock_area(area.get()), 0);
  }
  EXPECT_EQ(texts(area), "1 2 3 4 5");
  expect_sound(drive);
}

// Growth alternates between 1 and 64 records: 1, then 1 + 64 = 65, then 66 for the 66th message,
// then 66 + 64 = 130. What isn't used stays behind as fillers when the area is closed.
TEST_F(Vortel, ALockedIndexGrowsAheadFromItsSecondNewRecord) {
  for (const auto& [count, records] : {std::pair(1, 1), {2, 65}, {66, 66}, {67, 130}}) {
    OpenArea area("base", AreaMode::kCreate, kMapiTypeVortel);
    ASSERT_EQ(area->ops->lock_area(area.get()), 0);
    store_numbered(area, count);
    ASSERT_TRUE(area.close());
    std::string fillers;
    for (int n = count; n < records; ++n) fillers += kFiller;
    EXPECT_EQ(drive.read("base.vti").substr(12 * static_cast<std::size_t>(count)), fillers);
  }
}

TEST_F(Vortel, DroppingAnUnwrittenMessageLowersTheCountsAndLeavesAFiller) {
  const OpenArea area = open_base();
  const std::string data = drive.read("base.vtd");
  ASSERT_TRUE(OpenMsg(area, MsgMode::kCreate, kMsgNew).close());
  // Offset 20 holds the next uid. The dropped message has used up uid 1, so 2 stays there, while
  // the message counts are back at 0.
  EXPECT_EQ(drive.read("base.vtd"), patched(data, 20, dword(2)));
  EXPECT_EQ(drive.read("base.vti"), kFiller);
}

TEST_F(Vortel, TheIndexHandsOutARemovedRecordAndTakesAChangedBlock) {
  const OpenArea area = open_base();
  store_numbered(area, 2);
  const std::string index = drive.read("base.vti");
  VtAreaData& base = *vt_area_of(area.get());
  VtIndexRecord removed;
  ASSERT_TRUE(vt_idx_remove(base.index, 1, &removed));
  // The last argument tells whether the block was changed. With false the record isn't written and
  // place 2 stays a filler; with true the removed record goes there.
  ASSERT_TRUE(vt_write_index_block(base, 2, {removed}, false));
  EXPECT_EQ(drive.read("base.vti"), index.substr(12) + kFiller);
  ASSERT_TRUE(vt_write_index_block(base, 2, {removed}, true));
  EXPECT_EQ(drive.read("base.vti"), index.substr(12) + index.substr(0, 12));
}

TEST_F(Vortel, WritesOnlyWithinTheModeAndTheSizeOfAMessage) {
  const OpenArea area = open_base();
  const AreaOps& ops = *area->ops;
  ASSERT_TRUE(store(area, {.text = "abcd"}));
  ASSERT_TRUE(store(area, {.text = "next"}));
  EXPECT_MAPI_FAILURE(write(OpenMsg(area, MsgMode::kRead, 1), {}), false, kMapiWrongMode);

  const OpenMsg msg(area, MsgMode::kWrite, 1);
  EXPECT_MAPI_FAILURE(ops.text_len(msg.get()), kMapiFailed, kMapiWrongMode);
  EXPECT_MAPI_FAILURE(ops.write_msg(msg.get(), false, nullptr, "x", 1, {}), -1, kMapiBadArgument);
  // In mode kWrite the message can't move to a larger frame, and this one has room for four
  // characters.
  EXPECT_MAPI_FAILURE(write(msg, {.text = "12345"}), false, kMapiTooLarge);
  EXPECT_EQ(texts(area), "abcd next");
  EXPECT_TRUE(write(msg, {.text = "12"}));
  // After "12" there is room for two more: "345" is cut to "34" and "6" is dropped, yet both calls
  // report success.
  for (const char* more : {"345", "6"}) {
    EXPECT_EQ(ops.write_msg(msg.get(), true, nullptr, more, 0, {}), 0);
  }
  EXPECT_EQ(texts(area), "1234 next");
  expect_sound(drive);
}

TEST_F(Vortel, TrimsTheOldestAfterTheKeptMessages) {
  // Eight messages are stored, 6 is current, and the new one makes nine. With a maximum of 5 and 2
  // kept, four have to go: 3 to 6. The current one is among them, so the position falls back to 2,
  // the last before the gap. With 6 kept, just 7 and 8 can go, and seven messages remain, above
  // the maximum.
  const struct {
    u32 max, kept, current_after;
    const char* left;
  } cases[] = {
      {9, 0, 6, "1 2 3 4 5 6 7 8 new"},
      {8, 2, 5, "1 2 4 5 6 7 8 new"},
      {5, 2, 2, "1 2 7 8 new"},
      {5, 6, 6, "1 2 3 4 5 6 new"},
      {1, 0, 0, "new"},
  };
  for (const auto& [max, kept, current_after, left] : cases) {
    const OpenArea area("base", AreaMode::kCreate, kMapiTypeVortel);
    store_numbered(area, 8);
    ASSERT_TRUE(load(area, 6));
    ASSERT_TRUE(vt_set_limits(area.get(), max, kept, kVtKeepLimit));
    ASSERT_TRUE(store(area, {.text = "new"}));
    EXPECT_EQ(area->current, current_after);
    EXPECT_EQ(texts(area), left);
    expect_sound(drive);
  }
}

TEST_F(Vortel, TrimsAChainThatTheBoardLinkedOutOfOrder) {
  store_numbered(open_base(), 5);
  // The chain will run 1, 2, 4, 3, 5 while the index stays in order. Trimming 1, 2 and 3 then
  // takes a message from between 4 and 5, so cutting off the head of the chain wouldn't do.
  std::string data = drive.read("base.vtd");
  // Message 4 was written before message 3.
  data = patched(data, frame_at(2) + 4, dword(frame_at(4)));
  data = patched(data, frame_at(4) + 4, dword(frame_at(3)) + dword(frame_at(2)));
  data = patched(data, frame_at(3) + 4, dword(frame_at(5)) + dword(frame_at(4)));
  drive.write("base.vtd", patched(data, frame_at(5) + 8, dword(frame_at(3))));

  const OpenArea area = open_base();
  ASSERT_TRUE(vt_set_limits(area.get(), 3, 0, kVtKeepLimit));
  ASSERT_TRUE(store(area, {.text = "new"}));
  EXPECT_EQ(texts(area), "4 5 new");
  expect_sound(drive);
}

TEST_F(Vortel, ATrimThatFailsHalfwayClosesItsGap) {
  const OpenArea area = open_base();
  store_numbered(area, 5);
  ASSERT_TRUE(vt_set_limits(area.get(), 2, 0, kVtKeepLimit));
  const std::string data = drive.read("base.vtd");
  // The trim has to remove four messages and meets the bad type at the third. Numbers 1 and 2 are
  // gone by then, so the index must be closed up over them although the store fails.
  drive.write("base.vtd", patched(data, frame_at(3) + 24, word(2)));
  EXPECT_MAPI_FAILURE(store(area, {}), false, kMapiBadFile);
  drive.write("base.vtd", patched(drive.read("base.vtd"), frame_at(3) + 24, word(0)));
  EXPECT_EQ(texts(area), "3 4 5");
  expect_sound(drive);
}

TEST_F(Vortel, WritesOnlyTheLimitsThatChange) {
  const OpenArea area = open_base();
  ASSERT_TRUE(vt_set_limits(area.get(), 50, 2, 30));
  const std::string data = drive.read("base.vtd");
  {
    // No write can succeed here, so the first call passes because unchanged limits aren't written.
    const FileSizeLimit no_writes(0);
    EXPECT_TRUE(vt_set_limits(area.get(), 50, kVtKeepLimit, 30));
    EXPECT_MAPI_FAILURE(vt_set_limits(area.get(), 51, 2, 30), false, kMapiWriteError);
  }
  EXPECT_TRUE(vt_set_limits(area.get(), kVtKeepLimit, 3, kVtKeepLimit));
  // The refused maximum of 51 mustn't reach the file with this later write: the kept count at
  // offset 12 is the sole change.
  EXPECT_EQ(drive.read("base.vtd"), patched(data, 12, dword(3)));
}

TEST_F(Vortel, TranslatesUidsWithoutCountingFillers) {
  const OpenArea area = open_base();
  const AreaOps& ops = *area->ops;
  store_numbered(area, 11);
  const OpenArea stale = open_base();
  ASSERT_EQ(ops.set_hwm(area.get(), 8), 0);
  // Deleting from the top keeps the lower numbers valid. Uids 3, 7 and 9 remain as numbers 1, 2
  // and 3. The records behind them are fillers, whose uid 0xFFFFFFFF the last case looks for and
  // must not find. The handle stale was opened before and has to notice all this.
  for (const u32 number : {11U, 10U, 8U, 6U, 5U, 4U, 2U, 1U}) ops.kill_msg(area.get(), number);

  // Uid 10 is above the last message, yet kNext gives 3; for 12, the next uid to be given out, it
  // gives 0.
  const struct {
    u32 uid, exact, next, prior;
  } cases[] = {{0, 0, 0, 0},  {1, 0, 1, 0},  {7, 2, 2, 2},         {8, 0, 3, 2},
               {10, 0, 3, 3}, {12, 0, 0, 3}, {0xFFFFFFFF, 0, 0, 3}};
  for (AreaHandle* handle : {area.get(), stale.get()}) {
    for (const auto& [uid, exact, next, prior] : cases) {
      EXPECT_EQ(ops.uid_to_number(handle, uid, UidMatch::kExact), exact) << uid;
      EXPECT_EQ(ops.uid_to_number(handle, uid, UidMatch::kNext), next) << uid;
      EXPECT_EQ(ops.uid_to_number(handle, uid, UidMatch::kPrior), prior) << uid;
    }
    EXPECT_MAPI_FAILURE(ops.number_to_uid(handle, 4), 0, kMapiNotFound);
    EXPECT_EQ(ops.next_uid(handle), 12);
  }
  // The mark was on uid 8, which is gone, so the nearest message before it is reported: uid 7 at
  // number 2.
  EXPECT_EQ(ops.get_hwm(area.get()), 2);
  EXPECT_MAPI_FAILURE(ops.set_hwm(area.get(), 4), -1, kMapiNotFound);
  EXPECT_EQ(ops.set_hwm(area.get(), 0), 0);
  EXPECT_EQ(ops.get_hwm(area.get()), 0);
}

/// Messages 1 and 4 of five have been deleted. The tests put damaged copies in its place.
class DamagedVortel : public MsgBaseTest {
 protected:
  // Deleting 4 and then 1 leaves messages 2, 3 and 5 as numbers 1 to 3, and a free chain that runs
  // from frame 4 to frame 1.
  DamagedVortel() {
    const OpenArea area = open_base();
    store_numbered(area, 5);
    area->ops->kill_msg(area.get(), 4);
    area->ops->kill_msg(area.get(), 1);
    data = drive.read("base.vtd");
    index = drive.read("base.vti");
  }

  OpenArea open_copy(const std::string& data_bytes, const std::string& index_bytes) {
    drive.write("base.vtd", data_bytes);
    drive.write("base.vti", index_bytes);
    return open_base();
  }

  std::string data;
  std::string index;
};

TEST_F(DamagedVortel, RefusesAHeaderThatBreaksARule) {
  // The last header claims 1000001 messages. Its next uid is raised to 2000000 so that a uid too
  // low for the count isn't the reason for the refusal.
  for (const std::string& damaged :
       {data.substr(0, 255), patched(data, 0, word(255)), patched(data, 0, word(1024)),
        patched(data, 8, dword(4)), patched(data, 20, dword(1)), patched(data, 116, dword(9999)),
        patched(data, 104, zeros(20)),
        patched(patched(data, 4, dword(1000001) + dword(1000001)), 20, dword(2000000))}) {
    EXPECT_MAPI_FAILURE(open_copy(damaged, index).get(), nullptr, kMapiBadFile);
    EXPECT_EQ(drive.read("base.vtd"), damaged);
  }
}

TEST_F(DamagedVortel, GivesError2AndKeepsItsFrames) {
  using Operation = bool (*)(const OpenArea&);
  const Operation read = [](const OpenArea& area) { return load(area, 2).has_value(); };
  // Eight characters don't fit the free frames, which have room for one, so the search runs
  // through the whole free chain and then needs the end of the data.
  const Operation add = [](const OpenArea& area) { return store(area, {.text = "too long"}); };
  const Operation kill = [](const OpenArea& a) { return a->ops->kill_msg(a.get(), 2) == 0; };
  const Operation lock = [](const OpenArea& a) { return a->ops->lock_area(a.get()) == 0; };
  const Operation find = [](const OpenArea& area) {
    return area->ops->uid_to_number(area.get(), 2, UidMatch::kExact) != 0;
  };
  const std::string short_index = index.substr(0, 20);
  // Reading number 2 goes to the frame of the former message 3. Its control length of 0xFFFFFF20
  // plus 238 is 14 in 32 bits, so a check of the wrapped sum would let it pass.
  const struct {
    const char* what;
    Operation operation;
    std::string data, index;
  } cases[] = {
      {"frame id", read, patched(data, frame_at(3), "x"), index},
      {"frame type", read, patched(data, frame_at(3) + 24, word(2)), index},
      {"message beyond frame", read, patched(data, frame_at(3) + 16, dword(240)), index},
      {"control beyond message", read, patched(data, frame_at(3) + 20, dword(0xFFFFFF20)), index},
      {"frame beyond data", read, patched(data, frame_at(3) + 12, dword(0xFFFFFFFF)), index},
      {"cut data", read, data.substr(0, frame_at(3) + 100), index},
      {"cut data", add, data.substr(0, data.size() - 1), index},
      {"end inside a frame", add, patched(data, 120, dword(data.size() - 1)), index},
      {"free loop", add, patched(data, frame_at(1) + 4, dword(frame_at(4))), index},
      {"message loop", add, patched(data, frame_at(5) + 4, dword(frame_at(2))), index},
      {"message on the free chain", kill, patched(data, 116, dword(frame_at(5))), index},
      {"one-way link", kill, patched(data, frame_at(5) + 8, dword(frame_at(2))), index},
      {"short index", read, data, short_index},
      {"short index", add, data, short_index},
      {"short index", kill, data, index.substr(0, 24)},
      {"short index", find, data, index.substr(0, 24)},
      {"short index", lock, data, short_index},
  };
  for (const auto& damaged : cases) {
    SCOPED_TRACE(damaged.what);
    EXPECT_MAPI_FAILURE(damaged.operation(open_copy(damaged.data, damaged.index)), false,
                        kMapiBadFile);
    EXPECT_EQ(drive.read("base.vtd").substr(256), damaged.data.substr(256));
  }
  // A record that points to a free frame gives an error of its own.
  EXPECT_MAPI_FAILURE(read(open_copy(data, patched(index, 12, dword(256)))), false, kMapiFreeFrame);
}

TEST_F(DamagedVortel, SurvivesAnyOneNumberGoingWrong) {
  const auto exercise = [&](const OpenArea& area) {
    if (!area) return;
    texts(area);
    store(area, {.text = "x"}, 2);
    store(area, {.text = "too long"});
    area->ops->kill_msg(area.get(), 1);
    vt_set_limits(area.get(), 2, 0, 0);
    store(area, {.text = "y"});
    // The results of the calls are ignored: they have to return, and no wrong number may make the
    // file grow without bound.
    EXPECT_LT(drive.read("base.vtd").size(), 200'000);
  };
  std::vector<u32> offsets = {12, 20, 104, 108, 112, 116, 120, 124, 128};
  // Adds the six dwords after the frame id for five frames: n = 7 gives frame 2, offset 8.
  for (u32 n = 0; n < 5 * 6; ++n) offsets.push_back(frame_at(n / 6 + 1) + 4 + n % 6 * 4);
  for (const u32 value : {0U, 1U, frame_at(1), frame_at(3), frame_at(5), 0x7FFFFFF0U, ~0U}) {
    for (const u32 at : offsets) exercise(open_copy(patched(data, at, dword(value)), index));
    for (u32 at = 0; at < 36; at += 4) exercise(open_copy(data, patched(index, at, dword(value))));
  }
}

}  // namespace
}  // namespace velmora::test
