// Writers of a Vortel base that die, or whose disk fails them, at each of their writes in turn, and
// what the next writer makes of the base that they leave.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>

#include "fixture.h"
#include "harness/write_trap.h"
#include "msgbase/vt_limits.h"

namespace velmora::test {
namespace {

using Readings = std::vector<std::string>;

/// What each message reads as: its text, after its to-name unless that is "All"; or the error.
Readings readings(const OpenArea& area) {
  Readings all;
  for (u32 number = 1; number <= area->count; ++number) {
    mapi_error = kMapiOk;
    const std::optional<Message> message = load(area, number);
    if (!message) {
      all.push_back("error " + std::to_string(mapi_error));
    } else {
      all.push_back(message->to == "All" ? message->text : message->to + ": " + message->text);
    }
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

/// How a writer is stopped at one of its writes.
struct Stop {
  const char* name;
  int signal = 0;  ///< it dies as the write returns
  int error = 0;   ///< else the write fails, and the writer goes on
  bool for_good = false;
};

constexpr Stop kStops[] = {
    {"SIGKILL", SIGKILL},
    {"ENOSPC", 0, ENOSPC},
    {"EIO for good", 0, EIO, true},
};

/// The child's status when it made fewer writes than the one that was to stop it.
constexpr int kNotReached = 3;

/// Whether the files that a death left call for the first outcome.
using Requirement = std::function<bool(const std::string& data, const std::string& index)>;

/// A base of 30 messages, "1" to "30".
class DyingWriter : public MsgBaseTest {
 protected:
  explicit DyingWriter(u32 max_msgs = 0) {
    const OpenArea area = open_base();
    store_numbered(area, 30);
    EXPECT_TRUE(vt_set_limits(area.get(), max_msgs, 0, kVtKeepLimit));
  }

  /// Stops a writer at its first write, then at its second, and so on, until it finishes the change
  /// first: it is killed there, or the write fails. After each, another writer adds "a" and "b"
  /// and every message is read: they must read as one of the outcomes, which come in the order in
  /// which the change reaches them, and as the last when the writer reported success. A later death
  /// never reads as an earlier outcome than the death before it, so what a writer had done stays
  /// done; one that a write failed may take itself back. The base is left as it was found.
  void stop_at_each_write(const std::function<bool(const OpenArea&)>& change,
                          const std::vector<Readings>& outcomes,
                          const Requirement& first_stands = nullptr) {
    for (const Stop& stop : kStops) {
      SCOPED_TRACE(stop.name);
      stop_at_each_write(stop, change, outcomes, first_stands);
      if (::testing::Test::HasFailure()) return;
    }
  }

  void stop_at_each_write(const Stop& stop, const std::function<bool(const OpenArea&)>& change,
                          const std::vector<Readings>& outcomes, const Requirement& first_stands) {
    const std::string data = drive.read("base.vtd");
    const std::string index = drive.read("base.vti");
    int stopped = 0;
    std::ptrdiff_t reached = 0;  // by the deaths so far
    for (int at = 1; at < 100; ++at) {
      SCOPED_TRACE("stopped at write " + std::to_string(at));
      drive.write("base.vtd", data);
      drive.write("base.vti", index);
      ChildProcess writer([&] {
        const OpenArea area = open_base();
        if (stop.signal != 0) {
          arm_write_trap(at, stop.signal);
        } else {
          arm_write_failure(at, stop.error, stop.for_good);
        }
        const bool changed = change(area);
        if (writes_counted() < at) return kNotReached;
        return changed ? 0 : 1;
      });
      const int status = writer.wait();
      if (status == kNotReached) break;
      ASSERT_EQ(status, stop.signal != 0 ? kStatusSignalled + stop.signal : status);
      if (status != 0) ++stopped;
      const bool first_must_stand =
          first_stands && first_stands(drive.read("base.vtd"), drive.read("base.vti"));
      {
        const OpenArea area = open_base();
        ASSERT_TRUE(store(area, {.text = "a"})) << "error " << mapi_error;
        ASSERT_TRUE(store(area, {.text = "b"})) << "error " << mapi_error;
        const Readings read = readings(area);
        if (status == 0) {
          EXPECT_EQ(read, outcomes.back());
        } else if (first_must_stand) {
          EXPECT_EQ(read, outcomes.front());
        } else {
          const auto outcome = std::ranges::find(outcomes, read);
          ASSERT_NE(outcome, outcomes.end()) << ::testing::PrintToString(read);
          if (stop.signal != 0) {
            EXPECT_GE(outcome - outcomes.begin(), reached) << ::testing::PrintToString(read);
            reached = outcome - outcomes.begin();
          }
        }
      }
      expect_sound(drive);
      if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(stopped, 3);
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
  stop_at_each_write(add_new, kNewMessageOutcomes);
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
  stop_at_each_write(add_new, kNewMessageOutcomes);
}

/// Whether the frame of message n is marked as being replaced, while its index record still names
/// it and no new frame has been begun: the old message must stand.
Requirement marked_but_named(u32 number) {
  return [=](const std::string& data, const std::string& index) {
    const u32 frame = dword_at(index, 12 * (number - 1));
    return frame != 0 && word_at(data, frame + 24) == 3 && data.size() <= dword_at(data, 120) + 1;
  };
}

/// The readings of the base with message n as given, and "a" and "b" after it.
std::vector<Readings> with_message(int number, const Readings& each) {
  std::vector<Readings> outcomes;
  for (const std::string& message : each) {
    outcomes.push_back(numbered(1, number - 1) + Readings{message} + numbered(number + 1, 30) +
                       Readings{"a", "b"});
  }
  return outcomes;
}

/// Writes a new message in two calls: its header with the first half of its text, then the rest.
bool add_in_halves(const OpenArea& area, std::string_view first, std::string_view rest) {
  OpenMsg msg(area, MsgMode::kCreate, kMsgNew);
  const MsgHeader header = header_to("All");
  const auto total = static_cast<u32>(first.size() + rest.size());
  const AreaOps& ops = *area->ops;
  return msg && ops.write_msg(msg.get(), false, &header, first, total, {}) == 0 &&
         ops.write_msg(msg.get(), true, nullptr, rest, total, {}) == 0 && msg.close();
}

TEST_F(DyingWriter, LeavesAMessageWrittenInTwoCallsWholeOrNotFound) {
  {
    // The frame that the new message takes held a deleted one, whose bytes must never show.
    const OpenArea area = open_base();
    ASSERT_TRUE(store(area, {.text = "deleted text, deleted text"}, 1));
    ASSERT_TRUE(store(area, {.text = "1"}, 1));
  }
  stop_at_each_write(
      [](const OpenArea& area) { return add_in_halves(area, "first ", "second"); },
      {numbered(1, 30) + Readings{"a", "b"}, numbered(1, 30) + Readings{"error 5", "a", "b"},
       numbered(1, 30) + Readings{"first second", "a", "b"}});
}

TEST_F(DyingWriter, ShowsAMessageBeingWrittenOnlyOnceItIsWholeOrClosed) {
  {
    const OpenArea area = open_base();
    ASSERT_TRUE(store(area, {.text = "deleted text, deleted text"}, 1));
    ASSERT_TRUE(store(area, {.text = "1"}, 1));
  }
  const OpenArea area = open_base();
  const OpenArea other = open_base();
  OpenMsg msg(area, MsgMode::kCreate, kMsgNew);
  const MsgHeader header = header_to("All");
  ASSERT_EQ(area->ops->write_msg(msg.get(), false, &header, "first ", 12, {}), 0);
  EXPECT_MAPI_FAILURE(load(other, 31), std::nullopt, kMapiNotFound);
  ASSERT_TRUE(msg.close());
  // The rest of the text that never came reads as zeros.
  EXPECT_EQ(load(open_base(), 31).value().text, std::string("first ") + zeros(6));
  expect_sound(drive);
}

TEST_F(DyingWriter, LeavesAReplacementWholeOrTheMessageAsItWas) {
  // The first needs a frame of its own, the second fits into the old one.
  for (const auto& [number, text] : {std::pair(5, "five"), std::pair(15, "x")}) {
    SCOPED_TRACE(text);
    stop_at_each_write([&](const OpenArea& area) { return store(area, {.text = text}, number); },
                       with_message(number, {std::to_string(number), "error 9", text}),
                       marked_but_named(number));
  }
}

TEST_F(DyingWriter, LeavesAReplacementUnderALockWholeOrTheMessageAsItWas) {
  // The replacement would fit into the old frame, whose message the index on disk still names.
  const std::string old_text(3000, 'o');
  ASSERT_TRUE(store(open_base(), {.to = "Old", .text = old_text}, 1));
  stop_at_each_write(
      [](const OpenArea& area) {
        const AreaOps& ops = *area->ops;
        return ops.lock_area(area.get()) == 0 && store(area, {.to = "New", .text = "new"}, 1) &&
               ops.unlock_area(area.get()) == 0;
      },
      with_message(1, {"Old: " + old_text, "error 9", "New: new"}), marked_but_named(1));
}

TEST_F(DyingWriter, DeletesAMessageOrLeavesIt) {
  const Readings added = {"a", "b"};
  stop_at_each_write([](const OpenArea& area) { return area->ops->kill_msg(area.get(), 7) == 0; },
                     {numbered(1, 30) + added, numbered(1, 6) + numbered(8, 30) + added});
}

TEST_F(DyingWriter, LeavesANewMessageUnderALockWholeOrNotThere) {
  // The deletion leaves a filler in the index file after the last record, where the batch's new
  // record goes in memory until the lock ends; the base header counts it before that.
  {
    const OpenArea area = open_base();
    ASSERT_EQ(area->ops->kill_msg(area.get(), 30), 0);
  }
  const Readings kept = numbered(1, 29);
  stop_at_each_write(
      [](const OpenArea& area) {
        const AreaOps& ops = *area->ops;
        return ops.lock_area(area.get()) == 0 && store(area, {.text = "x"}) &&
               ops.unlock_area(area.get()) == 0;
      },
      {kept + Readings{"a", "b"}, kept + Readings{"error 5", "a", "b"},
       kept + Readings{"x", "a", "b"}});
}

TEST_F(DyingWriter, KeepsWhatABatchUnderALockHadDone) {
  // A locked base's index is written back only when the lock ends.
  std::vector<Readings> outcomes;
  for (const Readings& batch : {Readings{}, {"error 5"}, {"x"}, {"x", "error 5"}, {"x", "y"}}) {
    outcomes.push_back(numbered(1, 30) + batch + Readings{"a", "b"});
  }
  outcomes.push_back(numbered(1, 2) + numbered(4, 30) + Readings{"x", "y", "a", "b"});
  stop_at_each_write(
      [](const OpenArea& area) {
        const AreaOps& ops = *area->ops;
        return ops.lock_area(area.get()) == 0 && store(area, {.text = "x"}) &&
               store(area, {.text = "y"}) && ops.kill_msg(area.get(), 3) == 0 &&
               ops.unlock_area(area.get()) == 0;
      },
      outcomes);
}

TEST_F(DyingWriter, ALockPutsRightWhatAWriterLeftJustBeforeIt) {
  // The batch is stopped as it first lets the lock go, and a writer that deletes a message dies
  // then, at each of its writes in turn. Were that inside the lock, the batch would take the mark
  // for its own, and cut it.
  const std::string data = drive.read("base.vtd");
  const std::string index = drive.read("base.vti");
  const Readings added = {"x", "z"};
  int stopped = 0;
  for (int at = 1; at < 30; ++at) {
    SCOPED_TRACE("killed at write " + std::to_string(at));
    drive.write("base.vtd", data);
    drive.write("base.vti", index);
    ChildProcess batch([&] {
      const OpenArea area = open_base();
      const AreaOps& ops = *area->ops;
      arm_unlock_trap(1, SIGSTOP);
      return ops.lock_area(area.get()) == 0 && store(area, {.text = "x"}) &&
                     ops.unlock_area(area.get()) == 0
                 ? 0
                 : 1;
    });
    ASSERT_TRUE(batch.wait_until_holding());
    ChildProcess deleter([&] {
      const OpenArea area = open_base();
      arm_write_trap(at, SIGKILL);
      const bool deleted = area->ops->kill_msg(area.get(), 7) == 0;
      return writes_counted() < at ? kNotReached : deleted ? 0 : 1;
    });
    const int status = deleter.wait();
    batch.send(SIGCONT);
    ASSERT_EQ(batch.wait(), 0);
    if (status == kNotReached) break;
    ASSERT_EQ(status, kStatusSignalled + SIGKILL);
    ++stopped;
    {
      const OpenArea area = open_base();
      ASSERT_TRUE(store(area, {.text = "z"})) << "error " << mapi_error;
      EXPECT_THAT(readings(area), ::testing::AnyOf(numbered(1, 30) + added,
                                                   numbered(1, 6) + numbered(8, 30) + added));
    }
    expect_sound(drive);
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(stopped, 3);
}

TEST_F(DyingWriter, LeavesOutANewFrameThatANodeDiedBeforeFilling) {
  // Another node's first write links a frame at the end of the data before it writes the message
  // into it, and ends the change with the base header once the frame is linked. It dies before the
  // header, or after it; and then a writer of ours dies too, which leaves the file a byte longer.
  ChildProcess creator([&] {
    const OpenArea area = open_base();
    if (area->ops->open_msg(area.get(), MsgMode::kCreate, kMsgNew) == nullptr) return 1;
    raise(SIGKILL);
    return 0;
  });
  ASSERT_EQ(creator.wait(), kStatusSignalled + SIGKILL);
  const std::string created = drive.read("base.vtd");
  const u32 end_of_data = dword_at(created, 120);
  const u32 last_frame = dword_at(created, 108);
  ASSERT_EQ(created.size(), end_of_data);
  constexpr u32 kRoom = 238 + 5;
  const std::string frame_header = dword(0xAFAE4453) + dword(0) + dword(last_frame) + dword(kRoom) +
                                   dword(kRoom) + dword(0) + word(0) + word(0);
  std::string linked = created + frame_header + std::string(kRoom, '\0');
  linked.replace(last_frame + 4, 4, dword(end_of_data));
  std::string with_header = linked;
  with_header.replace(108, 4, dword(end_of_data));
  with_header.replace(120, 4, dword(end_of_data + 28 + kRoom));

  for (const std::string& data : {linked, with_header + '\0'}) {
    drive.write("base.vtd", data);
    const OpenArea area = open_base();
    ASSERT_TRUE(store(area, {.text = "a"})) << "error " << mapi_error;
    EXPECT_EQ(readings(area), (numbered(1, 30) + Readings{"error 5", "a"}));
    expect_sound(drive);
    ASSERT_EQ(area->ops->kill_msg(area.get(), 32), 0);
  }
}

TEST_F(DyingWriter, AFullDiskOrAnIoErrorLeavesABaseThatTakesMail) {
  // Three deleted messages leave free frames, which the new ones take out of the free chain.
  {
    const OpenArea area = open_base();
    for (const u32 number : {11, 7, 3}) ASSERT_EQ(area->ops->kill_msg(area.get(), number), 0);
  }
  const std::string data = drive.read("base.vtd");
  const std::string index = drive.read("base.vti");
  const Readings kept = numbered(1, 2) + numbered(4, 6) + numbered(8, 10) + numbered(12, 30);
  for (const int error : {ENOSPC, EIO}) {
    for (int at = 1; at < 30; ++at) {
      SCOPED_TRACE("write " + std::to_string(at) + " fails with " + std::to_string(error));
      drive.write("base.vtd", data);
      drive.write("base.vti", index);
      const OpenArea area = open_base();
      arm_write_failure(at, error);
      const bool stored = store(area, {.text = "new"});
      const int writes = writes_counted();
      arm_write_failure(0, 0);
      // The same writer goes on, and then another.
      ASSERT_TRUE(store(area, {.text = "a"})) << "error " << mapi_error;
      ASSERT_TRUE(store(open_base(), {.text = "b"})) << "error " << mapi_error;
      const Readings read = readings(open_base());
      if (stored) {
        EXPECT_EQ(read, (kept + Readings{"new", "a", "b"}));
      } else {
        EXPECT_THAT(read,
                    ::testing::AnyOf(kept + Readings{"a", "b"}, kept + Readings{"new", "a", "b"}));
      }
      expect_sound(drive);
      if (writes < at || ::testing::Test::HasFailure()) break;
    }
  }
}

TEST_F(MsgBaseTest, RecoveryKeepsEveryMessageThatTheIndexNamesAndReportsADisagreement) {
  store_numbered(open_base(), 2);
  // Message 2 keeps the UID of message 1; and a writer died.
  constexpr u32 kSecondFrame = 256 + 28 + 238 + 1;
  std::string data = drive.read("base.vtd");
  data.replace(kSecondFrame + 28 + 214, 4, dword(1));
  data += '\0';
  drive.write("base.vtd", data);
  const std::string index = drive.read("base.vti");

  const OpenArea area = open_base();
  EXPECT_MAPI_FAILURE(store(area, {.text = "3"}), false, kMapiBadFile);
  EXPECT_EQ(drive.read("base.vtd"), data);
  EXPECT_EQ(drive.read("base.vti"), index);
  EXPECT_EQ(texts(area), "1 2");
}

TEST_F(DyingWriter, AWriterWithoutLocksLeavesNoMarkAndABaseThatTakesMail) {
  // Without SHARE nobody puts a base right, so each of its writes must leave a base that the next
  // writer can add to, and a message that was written whole must stay. A frame that the writer had
  // made but not yet linked is left over.
  const std::vector<Readings> outcomes = {
      numbered(1, 30) + Readings{"a", "b"},
      numbered(1, 30) + Readings{"error 5", "a", "b"},
      numbered(1, 30) + Readings{"error 9", "a", "b"},
      numbered(1, 30) + Readings{"new", "a", "b"},
  };
  const std::string base_data = drive.read("base.vtd");
  const std::string base_index = drive.read("base.vti");
  for (const bool into_free_frame : {false, true}) {
    SCOPED_TRACE(into_free_frame ? "into a free frame" : "at the end");
    drive.write("base.vtd", base_data);
    drive.write("base.vti", base_index);
    if (into_free_frame) {
      const OpenArea area = open_base();
      ASSERT_TRUE(store(area, {.text = "longer text"}, 1));
      ASSERT_TRUE(store(area, {.text = "1"}, 1));
    }
    const std::string data = drive.read("base.vtd");
    const std::string index = drive.read("base.vti");
    std::ptrdiff_t reached = 0;
    for (int at = 1;; ++at) {
      SCOPED_TRACE("killed at write " + std::to_string(at));
      drive.write("base.vtd", data);
      drive.write("base.vti", index);
      mapi_params.share_loaded = false;  // as in a program that never opened the interface
      ChildProcess writer([&] {
        const OpenArea area = open_base();
        arm_write_trap(at, SIGKILL);
        return store(area, {.text = "new"}) ? 0 : 1;
      });
      const int status = writer.wait();
      const std::string left = drive.read("base.vtd");
      EXPECT_NE(left.size(), dword_at(left, 120) + 1);
      const OpenArea area = open_base();
      ASSERT_TRUE(store(area, {.text = "a"})) << "error " << mapi_error;
      ASSERT_TRUE(store(area, {.text = "b"})) << "error " << mapi_error;
      const Readings read = readings(area);
      const auto outcome = std::ranges::find(outcomes, read);
      ASSERT_NE(outcome, outcomes.end()) << ::testing::PrintToString(read);
      EXPECT_GE(outcome - outcomes.begin(), reached);
      reached = outcome - outcomes.begin();
      if (status == 0) {
        EXPECT_EQ(read, outcomes.back());
        expect_sound(drive);
        break;
      }
      ASSERT_EQ(status, kStatusSignalled + SIGKILL);
    }
  }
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
  stop_at_each_write([](const OpenArea& area) { return store(area, {.text = "new"}); }, outcomes);
}

}  // namespace
}  // namespace velmora::test
