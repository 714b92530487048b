// Writers of a Vortel base that die at each of their writes in turn, and what the next writer makes
// of the base that they leave.

#include <algorithm>
#include <csignal>
#include <functional>

#include "fixture.h"
#include "harness/write_trap.h"
#include "msgbase/vt_limits.h"

namespace velmora::test {
namespace {

using Readings = std::vector<std::string>;

/// What each message reads as: its text, or the error.
Readings readings(const OpenArea& area) {
  Readings all;
  for (u32 number = 1; number <= area->count; ++number) {
    mapi_error = kMapiOk;
    const std::optional<Message> message = load(area, number);
    all.push_back(message ? message->text : "error " + std::to_string(mapi_error));
  }
  return all;
}

Readings numbered(int from, int to) {
  Readings texts;
  for (int n = from; n <= to; ++n) texts.push_back(std::to_string(n));
  return texts;
}

Readings operator+(Readings texts, const Readings& more) {
  texts.insert(texts.end(), more.begin(), more.end());
  return texts;
}

/// A base of 30 messages, "1" to "30".
class DyingWriter : public MsgBaseTest {
 protected:
  explicit DyingWriter(u32 max_msgs = 0) {
    const OpenArea area = open_base();
    store_numbered(area, 30);
    EXPECT_TRUE(vt_set_limits(area.get(), max_msgs, 0, kVtKeepLimit));
  }

  /// Kills a writer as its first write returns, then its second, and so on, until one finishes
  /// the change. After each, another writer adds "a" and "b" and every message is read: they must
  /// read as one of the outcomes, which come in the order in which the change reaches them, and
  /// the last when the change was finished. A later death never reads as an earlier outcome than
  /// the death before it, so what a writer had done stays done. The base is left as it was found.
  void kill_at_each_write(const std::function<bool(const OpenArea&)>& change,
                          const std::vector<Readings>& outcomes) {
    const std::string data = drive.read("base.vtd");
    const std::string index = drive.read("base.vti");
    int killed = 0;
    std::ptrdiff_t reached = 0;
    for (int at = 1; at < 100; ++at) {
      SCOPED_TRACE("killed at write " + std::to_string(at));
      drive.write("base.vtd", data);
      drive.write("base.vti", index);
      ChildProcess writer([&] {
        const OpenArea area = open_base();
        arm_write_trap(at, SIGKILL);
        return change(area) ? 0 : 1;
      });
      const int status = writer.wait();
      if (status != 0) {
        ASSERT_EQ(status, kStatusSignalled + SIGKILL);
        ++killed;
      }
      {
        const OpenArea area = open_base();
        ASSERT_TRUE(store(area, {.text = "a"}));
        ASSERT_TRUE(store(area, {.text = "b"}));
        const Readings read = readings(area);
        if (status == 0) {
          EXPECT_EQ(read, outcomes.back());
        } else {
          const auto outcome = std::ranges::find(outcomes, read);
          ASSERT_NE(outcome, outcomes.end()) << ::testing::PrintToString(read);
          EXPECT_GE(outcome - outcomes.begin(), reached) << ::testing::PrintToString(read);
          reached = outcome - outcomes.begin();
        }
      }
      expect_sound(drive);
      if (status == 0 || ::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(killed, 3);
    drive.write("base.vtd", data);
    drive.write("base.vti", index);
  }
};

bool add_new(const OpenArea& area) { return store(area, {.text = "new"}); }

const std::vector<Readings> kNewMessageOutcomes = {
    numbered(1, 30) + Readings{"a", "b"},
    numbered(1, 30) + Readings{"error 5", "a", "b"},
    numbered(1, 30) + Readings{"new", "a", "b"},
};

TEST_F(DyingWriter, LeavesANewMessageWholeOrCreatedButUnwritten) {
  kill_at_each_write(add_new, kNewMessageOutcomes);
}

TEST_F(DyingWriter, LeavesANewMessageInAFreeFrameWholeOrCreatedButUnwritten) {
  {
    // Message 1 moves to a larger frame and back, which leaves the larger one free.
    const OpenArea area = open_base();
    ASSERT_TRUE(store(area, {.text = "longer text"}, 1));
    ASSERT_TRUE(store(area, {.text = "1"}, 1));
  }
  const u32 free_frame = dword_at(drive.read("base.vtd"), 112);
  ASSERT_EQ(dword_at(drive.read("base.vtd"), free_frame + 12), 238 + 11);
  kill_at_each_write(add_new, kNewMessageOutcomes);
}

TEST_F(DyingWriter, LeavesAReplacementWholeOrTheMessageAsItWas) {
  // The first needs a frame of its own, the second fits into the old one.
  for (const auto& [number, text] : {std::pair(5, "five"), std::pair(15, "x")}) {
    SCOPED_TRACE(text);
    std::vector<Readings> outcomes;
    for (const std::string& replaced : Readings{std::to_string(number), "error 9", text}) {
      outcomes.push_back(numbered(1, number - 1) + Readings{replaced} + numbered(number + 1, 30) +
                         Readings{"a", "b"});
    }
    kill_at_each_write([&](const OpenArea& area) { return store(area, {.text = text}, number); },
                       outcomes);
  }
}

TEST_F(DyingWriter, DeletesAMessageOrLeavesIt) {
  const Readings added = {"a", "b"};
  kill_at_each_write([](const OpenArea& area) { return area->ops->kill_msg(area.get(), 7) == 0; },
                     {numbered(1, 30) + added, numbered(1, 6) + numbered(8, 30) + added});
}

TEST_F(DyingWriter, KeepsWhatABatchUnderALockHadDone) {
  // A locked base's index is written back only when the lock ends.
  std::vector<Readings> outcomes;
  for (const Readings& batch : {Readings{}, {"error 5"}, {"x"}, {"x", "error 5"}, {"x", "y"}}) {
    outcomes.push_back(numbered(1, 30) + batch + Readings{"a", "b"});
  }
  outcomes.push_back(numbered(1, 2) + numbered(4, 30) + Readings{"x", "y", "a", "b"});
  kill_at_each_write(
      [](const OpenArea& area) {
        const AreaOps& ops = *area->ops;
        return ops.lock_area(area.get()) == 0 && store(area, {.text = "x"}) &&
               store(area, {.text = "y"}) && ops.kill_msg(area.get(), 3) == 0 &&
               ops.unlock_area(area.get()) == 0;
      },
      outcomes);
}

TEST_F(DyingWriter, LeavesOutANewFrameThatANodeDiedBeforeFilling) {
  // Another node's first write links a frame at the end of the data before it writes the message
  // into it, and ends the change with the base header once the frame is linked. It dies between.
  ChildProcess creator([&] {
    const OpenArea area = open_base();
    if (area->ops->open_msg(area.get(), MsgMode::kCreate, kMsgNew) == nullptr) return 1;
    raise(SIGKILL);
    return 0;
  });
  ASSERT_EQ(creator.wait(), kStatusSignalled + SIGKILL);
  std::string data = drive.read("base.vtd");
  const u32 end_of_data = dword_at(data, 120);
  const u32 last_frame = dword_at(data, 108);
  ASSERT_EQ(data.size(), end_of_data);
  constexpr u32 kRoom = 238 + 5;
  const std::string frame_header = dword(0xAFAE4453) + dword(0) + dword(last_frame) + dword(kRoom) +
                                   dword(kRoom) + dword(0) + word(0) + word(0);
  data += frame_header + std::string(kRoom, '\0');
  data.replace(last_frame + 4, 4, dword(end_of_data));
  drive.write("base.vtd", data);

  const OpenArea area = open_base();
  ASSERT_TRUE(store(area, {.text = "a"})) << "error " << mapi_error;
  EXPECT_EQ(readings(area), (numbered(1, 30) + Readings{"error 5", "a"}));
  expect_sound(drive);
}

class DyingTrimmer : public DyingWriter {
 protected:
  DyingTrimmer() : DyingWriter(30) {}
};

TEST_F(DyingTrimmer, LeavesTheBaseWithinItsMaximum) {
  // The two that are added after each death trim the oldest as well.
  std::vector<Readings> outcomes;
  for (const Readings& last : {Readings{}, Readings{"error 5"}, Readings{"new"}}) {
    const Readings left = numbered(1, 30) + last;
    outcomes.push_back(Readings(left.end() - 28, left.end()) + Readings{"a", "b"});
  }
  kill_at_each_write([](const OpenArea& area) { return store(area, {.text = "new"}); }, outcomes);
}

}  // namespace
}  // namespace velmora::test
