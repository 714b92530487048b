// Several nodes on one Vortel base. Two handles of one process exclude each other as nodes do.

#include <chrono>
#include <list>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "fixture.h"
#include "msgbase/vt_limits.h"
#include "support/file.h"

namespace velmora::test {
namespace {

// The base starts as messages 1, 2 and 3. The destructor body runs before the members are
// destroyed, so the base is checked while both handles are still open, but after the messages
// opened in a test body have been closed.
class SharedVortel : public MsgBaseTest {
 protected:
  SharedVortel() {
    store_numbered(ours, 3);
    theirs = open_base();
  }
  ~SharedVortel() override { expect_sound(drive); }

  const OpenArea ours = open_base();
  OpenArea theirs;
  const AreaOps& ops = *ours->ops;
};

TEST_F(SharedVortel, ALockNestsAndHoldsJustTheFirstByte) {
  File data("base.vtd", kOpenReadWrite);
  ASSERT_EQ(ops.lock_area(ours.get()) + ops.lock_area(ours.get()), 0);
  ASSERT_TRUE(store(ours, {.text = "4"}));
  // Two locks were taken, so after this one unlock the area is still held: a third handle can't
  // open the base and theirs can't delete.
  ASSERT_EQ(ops.unlock_area(ours.get()), 0);
  EXPECT_TRUE(data.lock(1, 9999) && data.unlock(1, 9999));
  EXPECT_MAPI_FAILURE(open_base().get(), nullptr, kMapiLocked);
  EXPECT_MAPI_FAILURE(ops.kill_msg(theirs.get(), 1), -1, kMapiLocked);

  ASSERT_EQ(ops.unlock_area(ours.get()), 0);
  EXPECT_MAPI_FAILURE(ops.unlock_area(ours.get()), -1, kMapiNotLocked);
  ASSERT_EQ(ops.lock_area(theirs.get()), 0);
  EXPECT_EQ(texts(theirs), "1 2 3 4");
}

TEST_F(SharedVortel, WhatChangesNothingDoesNotWaitForTheLock) {
  // This takes number 4, and message 5 is stored behind it. Closing the unwritten 4 at the end
  // therefore has no counts to lower, and succeeds although theirs holds the lock.
  OpenMsg abandoned(ours, MsgMode::kCreate, kMsgNew);
  ASSERT_TRUE(store(ours, {.text = "5"}));
  ASSERT_EQ(ops.lock_area(theirs.get()), 0);
  // Numbers 0 and 6 lie outside the five places. That is found out before the lock is asked for,
  // so the error is kMapiNotFound and not kMapiLocked.
  EXPECT_MAPI_FAILURE(ops.kill_msg(ours.get(), 0), -1, kMapiNotFound);
  EXPECT_MAPI_FAILURE(ops.kill_msg(ours.get(), 6), -1, kMapiNotFound);
  EXPECT_MAPI_FAILURE(ops.set_hwm(ours.get(), 6), -1, kMapiNotFound);
  EXPECT_TRUE(abandoned.close());
}

TEST_F(SharedVortel, WithoutShareALockedAreaStillSeesWhatOthersAdd) {
  mapi_params.share_loaded = false;
  ASSERT_EQ(ops.lock_area(ours.get()), 0);
  // With share_loaded off, the lock that ours holds doesn't stop theirs. The next store by ours
  // has to notice that number 4 is taken and become message 5.
  ASSERT_TRUE(store(theirs, {.text = "4"}));
  ASSERT_TRUE(store(ours, {.text = "5"}));
  ASSERT_EQ(ops.unlock_area(ours.get()), 0);
  EXPECT_EQ(texts(open_base()), "1 2 3 4 5");
}

TEST_F(SharedVortel, ActsOnTheBaseAsItIsNow) {
  ASSERT_TRUE(load(ours, 1));
  ASSERT_TRUE(store(theirs, {.text = "moved"}, 2));
  EXPECT_EQ(load(ours, kMsgNext), Message{.text = "moved"});
  // After this deletion the messages are "moved" and 3, so number 2 in the next line means 3. By
  // its older numbering ours would have deleted "moved".
  ASSERT_EQ(ops.kill_msg(theirs.get(), 1), 0);
  ASSERT_EQ(ops.kill_msg(ours.get(), 2), 0);
  EXPECT_EQ(texts(ours), "moved");
}

TEST_F(SharedVortel, LinksMessagesInIndexOrderWhoeverWritesFirst) {
  const OpenMsg third(ours, MsgMode::kCreate, 3);
  const OpenMsg fourth(theirs, MsgMode::kCreate, kMsgNew);
  const OpenMsg fifth(ours, MsgMode::kCreate, kMsgNew);
  ASSERT_TRUE(store(theirs, {.text = "6"}));
  const OpenMsg sixth(theirs, MsgMode::kCreate, 6);
  // The later messages move down one number while four of them are open, so the writers have to
  // find their places again: the one opened as 3 is now number 2.
  ASSERT_EQ(ops.kill_msg(theirs.get(), 1), 0);

  EXPECT_TRUE(write(fifth, {.text = "5"}));
  EXPECT_TRUE(write(fourth, {.text = "4"}));
  EXPECT_TRUE(write(sixth, {.text = "six"}));
  EXPECT_TRUE(write(third, {.text = "three"}));
  EXPECT_EQ(texts(ours), "2 three 4 5 six");
}

TEST_F(SharedVortel, AMessageBeingReplacedIsOutOfReach) {
  OpenMsg replacement(ours, MsgMode::kCreate, 1);
  // The type word lies 24 bytes into the frame header, and the first frame starts at 256. Type 3
  // marks a frame whose message is being replaced. Its index record keeps uid 1 but loses the
  // frame offset.
  EXPECT_EQ(word_at(drive.read("base.vtd"), 256 + 24), 3);
  EXPECT_EQ(drive.read("base.vti").substr(0, 12), dword(0) + dword(1) + dword(0xFFFFFFFF));
  EXPECT_MAPI_FAILURE(load(theirs, 1), std::nullopt, kMapiLocked);
  EXPECT_MAPI_FAILURE(store(theirs, {}, 1), false, kMapiBadFile);
  EXPECT_MAPI_FAILURE(ops.kill_msg(theirs.get(), 1), -1, kMapiLocked);
  ASSERT_EQ(ops.kill_msg(theirs.get(), 2), 0);

  // Closing without a write puts back the offset and the third dword, so the old message 1 can be
  // read again.
  ASSERT_TRUE(replacement.close());
  EXPECT_EQ(drive.read("base.vti").substr(0, 12), dword(256) + dword(1) + dword(0x682C));
  EXPECT_EQ(texts(theirs), "1 3");
}

TEST_F(SharedVortel, AMessageWrittenInPiecesOutlastsALockThatRefusesItsLastPiece) {
  OpenMsg msg(ours, MsgMode::kCreate, kMsgNew);
  const MsgHeader header = header_to("All");
  // The total of 12 covers both pieces of six characters, so the text is still incomplete after
  // this call.
  ASSERT_EQ(ops.write_msg(msg.get(), false, &header, "first ", 12, {}), 0);
  ASSERT_EQ(ops.lock_area(theirs.get()), 0);
  EXPECT_EQ(ops.write_msg(msg.get(), true, nullptr, "second", 12, {}), -1);
  EXPECT_EQ(mapi_error, kMapiLocked);
  ASSERT_EQ(ops.unlock_area(theirs.get()), 0);
  // Nothing of it went to disk, so the piece that was refused can be given again.
  ASSERT_EQ(ops.write_msg(msg.get(), true, nullptr, "second", 12, {}), 0) << "error " << mapi_error;
  ASSERT_TRUE(msg.close());
  EXPECT_EQ(texts(theirs), "1 2 3 first second");
}

TEST_F(SharedVortel, AnAbandonedPlaceStaysUntilItIsTrimmed) {
  OpenMsg abandoned(ours, MsgMode::kCreate, kMsgNew);
  ASSERT_TRUE(store(theirs, {.text = "5"}));
  ASSERT_TRUE(abandoned.close());
  EXPECT_EQ(texts(ours), "1 2 3 ? 5");
  EXPECT_MAPI_FAILURE(load(ours, 4), std::nullopt, kMapiNotFound);

  // With a maximum of 2, storing 6 removes the four oldest places: 1, 2, 3 and the empty one.
  ASSERT_TRUE(vt_set_limits(ours.get(), 2, 0, 0));
  ASSERT_TRUE(store(ours, {.text = "6"}));
  EXPECT_EQ(texts(ours), "5 6");
}

TEST_F(SharedVortel, AWriterNeverWritesIntoAFrameThatItHasLost) {
  const OpenMsg rewrite(ours, MsgMode::kWrite, 1);
  const OpenMsg begun(ours, MsgMode::kCreate, kMsgNew);
  const OpenMsg unwritten(ours, MsgMode::kCreate, kMsgNew);
  ASSERT_TRUE(write(begun, {.text = "4"}));
  theirs = open_base();
  for (const u32 number : {5U, 4U}) ASSERT_EQ(ops.kill_msg(theirs.get(), number), 0);
  // By first fit "a" goes into the frame freed from message 4, and "b" then takes the frame that
  // message 1 gave up. Both frames known to the earlier writers now hold other messages, which a
  // late write would destroy.
  ASSERT_TRUE(store(theirs, {.text = "a"}, 1));
  ASSERT_TRUE(store(theirs, {.text = "b"}));

  EXPECT_MAPI_FAILURE(write(rewrite, {.text = "x"}), false, kMapiLocked);
  EXPECT_MAPI_FAILURE(write(begun, {.text = "x"}), false, kMapiNotFound);
  EXPECT_MAPI_FAILURE(write(unwritten, {.text = "x"}), false, kMapiNotFound);
  EXPECT_EQ(texts(ours), "a 2 3 b");
}

// The text follows from the name alone: the name repeated 0 to 59 times. A message can thus be
// checked without knowing who wrote it, and the lengths vary.
Message message_of(const std::string& name) {
  std::string text;
  for (std::size_t n = std::hash<std::string>()(name) % 60; n > 0; --n) text += name;
  return {name, text};
}

/// Repeats what is refused with error 9, and nothing else.
bool persist(const std::function<bool()>& attempt) {
  while (!attempt()) {
    if (mapi_error != kMapiLocked) return false;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2));  // let the other nodes in between
  return true;
}

// Searches from the newest message down and deletes under one lock, since another node's deletion
// between the two steps would shift the numbers and the wrong message would go.
bool kill_by_name(const OpenArea& area, const std::string& name) {
  if (area->ops->lock_area(area.get()) != 0) return false;
  u32 number = area->count;
  for (MsgHeader header; number > 0; --number) {
    if (OpenMsg(area, MsgMode::kRead, number).read_header(header) && header.to.view() == name) {
      break;
    }
  }
  // If the name isn't found, number has reached 0 and kill_msg refuses it. The unlock stands first
  // in the return expression so that the lock is also released after a failed deletion.
  const bool killed = area->ops->kill_msg(area.get(), number) == 0;
  return area->ops->unlock_area(area.get()) == 0 && killed;
}

/// Writes and deletes messages of its own, and leaves the names of those that should be there.
int run_node(const TempDrive& drive, unsigned node) {
  OpenArea area;
  // The status tells the parent which step failed: 1 opening, 2 creating or writing, 3 deleting.
  if (!persist([&] { return static_cast<bool>(area = open_base()); })) return 1;
  std::mt19937 random(node);
  std::vector<std::string> names;
  for (int n = 0; n < 150; ++n) {
    const std::string name = names.emplace_back(std::to_string(node) + '.' + std::to_string(n));
    OpenMsg msg;
    if (!persist([&] { return static_cast<bool>(msg = OpenMsg(area, MsgMode::kCreate, 0)); }) ||
        !persist([&] { return write(msg, message_of(name)); })) {
      return 2;
    }
    if (random() % 3 != 0) continue;
    // The chosen name moves to the end for pop_back. It may be that of the message just written,
    // which msg still holds open.
    std::swap(names[random() % names.size()], names.back());
    if (!persist([&] { return kill_by_name(area, names.back()); })) return 3;
    names.pop_back();
  }
  std::string list;
  for (const std::string& name : names) list += name + '\n';
  drive.write("node" + std::to_string(node), list);
  return 0;
}

using VortelNodes = MsgBaseTest;

TEST_F(VortelNodes, ATrimPassesOverAReplacementWhoseWriterDied) {
  store_numbered(open_base(), 4);
  // The child is killed while it holds, so no destructor puts message 2 back: its frame keeps type
  // 3 and its index record the offset 0.
  ChildProcess node([] {
    const OpenArea area = open_base();
    const OpenMsg replacement(area, MsgMode::kCreate, 2);
    if (replacement) ChildProcess::hold();
    return 1;
  });
  ASSERT_TRUE(node.wait_until_holding());
  node.kill();
  // All but the links of message 2: the lengths and type of its frame, and the message itself.
  const auto replaced = [&] { return drive.read("base.vtd").substr(256 + 267 + 12, 16 + 239); };
  const std::string frame = replaced();
  const std::string record = dword(0) + dword(2) + dword(0xFFFFFFFF);
  ASSERT_EQ(word_at(frame, 12), 3);
  ASSERT_EQ(drive.read("base.vti").substr(12, 12), record);

  const OpenArea area = open_base();
  ASSERT_TRUE(vt_set_limits(area.get(), 3, 0, kVtKeepLimit));
  // Five messages with a maximum of 3 mean two removals: 1 goes, 2 is passed over, and 3 goes in
  // its stead. The abandoned replacement thereby becomes number 1.
  ASSERT_TRUE(store(area, {.text = "5"}));
  EXPECT_EQ(texts(area), "? 4 5");
  EXPECT_MAPI_FAILURE(load(area, 1), std::nullopt, kMapiLocked);
  EXPECT_MAPI_FAILURE(area->ops->kill_msg(area.get(), 1), -1, kMapiLocked);
  expect_sound(drive);

  // When only such a message is left to remove, the base takes mail beyond its maximum.
  ASSERT_TRUE(vt_set_limits(area.get(), 1, 0, kVtKeepLimit));
  for (const char* text : {"6", "7"}) ASSERT_TRUE(store(area, {.text = text}));
  EXPECT_EQ(texts(area), "? 7");
  EXPECT_EQ(area->count, 2);
  EXPECT_EQ(replaced(), frame);
  EXPECT_EQ(drive.read("base.vti").substr(0, 12), record);
  expect_sound(drive);
}

TEST_F(VortelNodes, FourWriteAndDeleteAtOnceAndLoseNothing) {
  ASSERT_TRUE(open_base().close());
  std::list<ChildProcess> nodes;
  for (unsigned n = 0; n < 4; ++n) nodes.emplace_back([&, n] { return run_node(drive, n); });
  for (ChildProcess& node : nodes) ASSERT_EQ(node.wait(), 0);

  std::multiset<std::string> expected;
  for (const char* list : {"node0", "node1", "node2", "node3"}) {
    std::istringstream names(drive.read(list));
    for (std::string name; names >> name;) expected.insert(name);
  }
  expect_sound(drive);
  const OpenArea area = open_base();
  // A multiset shows a message that was stored twice as well as one that was lost.
  std::multiset<std::string> found;
  for (u32 number = 1; number <= area->count; ++number) {
    const Message message = load(area, number).value();
    EXPECT_EQ(message, message_of(message.to));
    found.insert(message.to);
  }
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace velmora::test
