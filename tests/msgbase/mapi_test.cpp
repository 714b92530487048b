// What holds for both drivers.

#include <cstdlib>
#include <random>
#include <set>

#include "fixture.h"
#include "msgbase/vt_limits.h"

namespace velmora::test {
namespace {

// Runs each test once for each driver. They differ in numbering: after a kill, Vortel messages
// move up to close the gap, while those of the other driver keep their numbers.
class BothDrivers : public MsgBaseTest, public ::testing::WithParamInterface<u16> {
 protected:
  static bool is_vortel() { return GetParam() == kMapiTypeVortel; }
};

INSTANTIATE_TEST_SUITE_P(Mapi, BothDrivers, ::testing::Values(kMapiTypeSdm, kMapiTypeVortel));

TEST_P(BothDrivers, RefuseAClosedHandleInEveryOperation) {
  EXPECT_FALSE(mapi_area_exists("base", GetParam()));
  EXPECT_MAPI_FAILURE(mapi_open_area("base", AreaMode::kOpen, GetParam()), nullptr, kMapiNotFound);
  OpenArea owner = open_base(GetParam());
  EXPECT_TRUE(mapi_area_exists("base", GetParam()));
  OpenMsg msg_owner(owner, MsgMode::kCreate, kMsgNew);
  // The raw handles are kept beyond the close, to be passed in again below. The table of
  // operations is fetched now because the area can no longer be asked for it afterwards.
  AreaHandle* area = owner.get();
  MsgHandle* msg = msg_owner.get();
  const AreaOps& ops = *area->ops;
  ASSERT_TRUE(msg_owner.close() && owner.close());

  // The drivers report a failed conversion differently: Vortel with 0, the other with kMapiFailed.
  const u32 no_number = is_vortel() ? 0 : kMapiFailed;
  MsgHeader header;
  EXPECT_MAPI_FAILURE(mapi_check_area(area), 1, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(mapi_check_msg(msg), 1, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.close_area(area), -1, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.open_msg(area, MsgMode::kRead, 1), nullptr, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.close_msg(msg), -1, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.read_msg(msg, &header, 0, {}, {}), kMapiFailed, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.write_msg(msg, false, &header, {}, 0, {}), -1, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.kill_msg(area, 1), -1, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.lock_area(area), -1, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.unlock_area(area), -1, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.set_pos(msg, 0), -1, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.get_pos(msg), kMapiFailed, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.number_to_uid(area, 1), no_number, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.uid_to_number(area, 1, UidMatch::kExact), no_number, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.get_hwm(area), kMapiFailed, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.set_hwm(area, 0), -1, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.text_len(msg), kMapiFailed, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.ctrl_len(msg), kMapiFailed, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(ops.next_uid(area), 0, kMapiBadHandle);
  EXPECT_MAPI_FAILURE(vt_set_limits(area, 1, 1, 1), false, kMapiBadHandle);
}

TEST_P(BothDrivers, WriteAndReadALongTextInPieces) {
  const OpenArea area = open_base(GetParam());
  const AreaOps& ops = *area->ops;
  // 70,000 bytes, with the change from 'a' to 'b' at 65536, so an offset cut to 16 bits reads the
  // wrong letters.
  const std::string text = std::string(65536, 'a') + std::string(4464, 'b');
  const MsgHeader header = header_to("All");
  OpenMsg msg(area, MsgMode::kCreate, kMsgNew);
  // The first call gives the header, the full length and the control information but no text. The
  // next one starts the text, and the third, with `true`, appends to it.
  ASSERT_EQ(ops.write_msg(msg.get(), false, &header, {}, 70000, terminated("\1PID: test")), 0);
  ASSERT_EQ(ops.write_msg(msg.get(), false, nullptr, text.substr(0, 10), 0, {}), 0);
  ASSERT_EQ(ops.write_msg(msg.get(), true, nullptr, text.substr(10), 0, {}), 0);
  // The message is read here while `msg` still has it open for writing.
  EXPECT_EQ(load(area, 1), (Message{.text = text, .ctrl = "\1PID: test"}));

  msg = OpenMsg(area, MsgMode::kRead, 1);
  std::string piece(100, '?');
  std::string ctrl(5, '?');
  // From 65486 there are 50 bytes left before the change of letter, so the piece is half 'a' and
  // half 'b'. The control buffer of 5 takes 4 characters and a terminator.
  EXPECT_EQ(ops.read_msg(msg.get(), nullptr, 65486, piece, ctrl), 100);
  EXPECT_EQ(piece, std::string(50, 'a') + std::string(50, 'b'));
  EXPECT_EQ(ctrl, terminated("\1PID"));
  EXPECT_EQ(ops.get_pos(msg.get()), 65586);
  // Only 30 of the 100 bytes wanted are left before 70000. A start beyond the end gives 0 and no
  // failure.
  EXPECT_EQ(ops.read_msg(msg.get(), nullptr, 69970, piece, {}), 30);
  EXPECT_EQ(ops.read_msg(msg.get(), nullptr, 70001, piece, {}), 0);
  // Ten characters and the terminator.
  EXPECT_EQ(ops.ctrl_len(msg.get()), 11);
  EXPECT_EQ(ops.set_pos(msg.get(), 7), 0);
  EXPECT_EQ(ops.get_pos(msg.get()), 7);
}

TEST_P(BothDrivers, WalkFromTheCurrentMessage) {
  // This area is closed again at the end of the statement, so the walk begins in a fresh one,
  // before the first message.
  store_numbered(open_base(GetParam()), 3);
  const OpenArea area = open_base(GetParam());
  std::string seen;
  for (const u32 step : {kMsgPrevious, kMsgNext, kMsgNext, kMsgCurrent, kMsgNext, kMsgNext,
                         kMsgPrevious, kMsgPrevious, kMsgPrevious}) {
    seen += load(area, step).value_or(Message{.text = "-"}).text;
  }
  // A step off either end fails and leaves the current message as it was: after the failed step
  // beyond 3, the previous message is 2.
  EXPECT_EQ(seen, "-1223-21-");
  EXPECT_EQ(mapi_error, kMapiNotFound);

  ASSERT_TRUE(load(area, 2));
  ASSERT_EQ(area->ops->kill_msg(area.get(), 2), 0);
  // In a Vortel base the third message has become number 2, so the current one has to fall back to
  // 1 for the next step to reach it. The other driver keeps 2 and finds 3 after it.
  EXPECT_EQ(area->current, is_vortel() ? 1 : 2);
  EXPECT_EQ(load(area, kMsgNext), Message{.text = "3"});
}

/// Hooks that know their blocks, and refuse one allocation.
struct Heap {
  static inline std::set<void*> blocks;
  static inline int until_refusal = 0;

  static void* alloc(std::size_t size) {
    // The counter passes 0 once and then goes negative, so just one request is refused. With 2,
    // the first two succeed, the third gives null and later ones succeed again.
    return until_refusal-- == 0 ? nullptr : *blocks.insert(std::malloc(size)).first;
  }
  static void free(void* block) {
    // Fails for a block freed twice or not handed out by alloc().
    EXPECT_EQ(blocks.erase(block), 1);
    std::free(block);
  }
};

TEST_P(BothDrivers, ReportEachRefusedAllocationAndLeakNothing) {
  const Message message{.text = "Hello", .ctrl = "\1MSGID: long enough to need a block"};
  store_numbered(open_base(GetParam()), 2);
  MapiParams params{.version = 1,
                    .hooks = {Heap::alloc, Heap::free, nullptr, Heap::alloc, Heap::free}};
  mapi_open(params);
  // One pass through the interface that stops at the first failure. The area closes on the way out
  // in either case, so all blocks must be back when it returns.
  const auto session = [&] {
    OpenArea area("c:\\somewhere\\..\\base", AreaMode::kOpen, GetParam());
    return area && area->ops->lock_area(area.get()) == 0 && store(area, message) &&
           load(area, area->highest) == message && area->ops->kill_msg(area.get(), 3) == 0;
  };
  int refused = 0;
  // Sets the countdown before each session, so that the first request is refused, then the second
  // and so on, until a session gets through.
  for (; Heap::until_refusal = refused, !session(); ++refused) {
    ASSERT_EQ(mapi_error, kMapiNoMemory) << refused;
    ASSERT_THAT(Heap::blocks, ::testing::IsEmpty());
    if (is_vortel()) expect_sound(drive);
    // Left in place, it would make the next session store 4.msg, while the session kills number 3.
    if (drive.exists("base/3.msg")) drive.remove("base/3.msg");
  }
  // Keeps the test from passing without a real number of refusals.
  EXPECT_GE(refused, 6);
  EXPECT_THAT(Heap::blocks, ::testing::IsEmpty());
}

/// An area beside a list of what it should hold.
class ModelledArea {
 public:
  explicit ModelledArea(u16 type) : type_(type), area_(open_base(type)) {}

  // Out of 100 steps about 40 create, 15 replace, 20 kill, 7 abandon, 10 lock or unlock, 4 reopen
  // and 4 set limits, which only Vortel has. An empty area gets a message first, as below(0) would
  // divide by zero.
  void take_random_step() {
    const u32 choice = below(100);
    if (choice < 40 || entries_.empty()) return create();
    const auto entry = entries_.begin() + below(entries_.size());
    if (choice < 55) return replace(entry);
    if (choice < 75) return kill(entry);
    if (choice < 82) return abandon(below(2) == 0 || !is_vortel() ? number_of(entry) : kMsgNew);
    if (choice < 92) return lock_or_unlock();
    if (choice < 96) return reopen();
    if (is_vortel()) set_limits();
  }

  // Checks the numbering in both directions as well as the contents, so a message that is intact
  // but under the wrong number is found.
  void expect_as_modelled() {
    ASSERT_EQ(area_->count, entries_.size());
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
      const u32 number = number_of(entry);
      ASSERT_EQ(area_.number_to_uid(number), entry->uid);
      ASSERT_EQ(area_->ops->uid_to_number(area_.get(), entry->uid, UidMatch::kExact), number);
      ASSERT_EQ(load(area_, number), entry->message);
    }
  }

  bool is_locked() const { return locks_ > 0; }

 private:
  struct Entry {
    u32 uid;
    Message message;
  };
  using Position = std::vector<Entry>::iterator;

  bool is_vortel() const { return type_ == kMapiTypeVortel; }
  u32 below(std::size_t limit) { return static_cast<u32>(random_() % limit); }
  // With UIDs 2 and 3 left, UID 3 is message 2 in a Vortel base and message 3 in the other.
  u32 number_of(Position entry) {
    return is_vortel() ? static_cast<u32>(entry - entries_.begin()) + 1 : entry->uid;
  }

  // At most 899 bytes of text and 707 of control information, well within the buffers of load().
  Message any_message() {
    return {"User " + std::to_string(below(50)),
            std::string(below(900), static_cast<char>('a' + below(26))),
            below(2) == 0 ? "" : "\1MSGID: " + std::string(below(700), '7')};
  }

  /// What opening a new message does.
  u32 trim_and_take_uid() {
    // Without a Vortel base the next number follows the highest one present, so the number of a
    // killed last message is used again. A Vortel base counts on in next_uid_ instead.
    if (!is_vortel()) return entries_.empty() ? 1 : entries_.back().uid + 1;
    // Makes room for the new message and spares the first kept_ ones. With a maximum of 5, 2 kept
    // and 7 present, the third is erased until 4 are left. If kept_ is not below the maximum,
    // trimming stops at kept_. A maximum of 0 means no limit.
    while (max_ != 0 && entries_.size() >= max_ && entries_.size() > kept_) {
      entries_.erase(entries_.begin() + kept_);
    }
    return next_uid_++;
  }

  void create() {
    const u32 uid = trim_and_take_uid();
    ASSERT_TRUE(store(area_, entries_.emplace_back(Entry{uid, any_message()}).message));
  }
  void replace(Position entry) {
    entry->message = any_message();
    ASSERT_TRUE(store(area_, entry->message, number_of(entry)));
  }
  void kill(Position entry) {
    // The number depends on the position, so it is taken before the entry is erased.
    ASSERT_EQ(area_->ops->kill_msg(area_.get(), number_of(entry)), 0);
    entries_.erase(entry);
  }
  void abandon(u32 number) {
    // Opening a new message trims a Vortel base and uses up a UID even if nothing is written.
    // Reopening an existing message without writing must leave it unchanged, so the model does
    // nothing then.
    if (number == kMsgNew) trim_and_take_uid();
    ASSERT_TRUE(OpenMsg(area_, MsgMode::kCreate, number).close());
  }
  void lock_or_unlock() {
    // Locks nest: while one is held, a quarter of these steps add another and the rest release
    // one.
    const bool lock = locks_ == 0 || below(4) == 0;
    ASSERT_EQ((lock ? area_->ops->lock_area : area_->ops->unlock_area)(area_.get()), 0);
    locks_ += lock ? 1 : -1;
  }
  void reopen() {
    ASSERT_TRUE(area_.close());
    area_ = open_base(type_);
    // Closing must succeed with locks held, and drops them. The limits and the next UID are not
    // reset here, so the base itself has to keep them.
    locks_ = 0;
  }
  void set_limits() {
    max_ = below(2) == 0 ? 0 : below(30);
    // May exceed the maximum, which is drawn on its own. Nothing is erased until a new message is
    // opened.
    kept_ = below(6);
    ASSERT_TRUE(vt_set_limits(area_.get(), max_, kept_, kVtKeepLimit));
  }

  u16 type_;
  OpenArea area_;
  // A fixed seed, so that a failing step comes up again in the next run.
  std::mt19937 random_{1995};
  std::vector<Entry> entries_;
  u32 next_uid_ = 1;
  u32 max_ = 0;
  u32 kept_ = 0;
  int locks_ = 0;
};

TEST_P(BothDrivers, FollowAModelThroughALongRandomSequence) {
  ModelledArea area(GetParam());
  for (int step = 1; step <= 4000 && !HasFailure(); ++step) {
    SCOPED_TRACE(step);
    area.take_random_step();
    // Reads every message, so it is not done at each step. The check of the bytes below is, but
    // only while no lock is held.
    if (step % 25 == 0) area.expect_as_modelled();
    if (is_vortel() && !area.is_locked()) expect_sound(drive);
  }
}

}  // namespace
}  // namespace velmora::test
