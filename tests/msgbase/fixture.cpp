/*
 * Stores and loads whole messages through the message interface, and checks a base by its raw
 * bytes. expect_sound() walks the message chain and the chain of free frames into one map,
 * compares the index with the message chain, and then checks that the frames fill the data file
 * without a gap or an overlap.
 */
#include "fixture.h"

#include <map>

namespace velmora::test {
namespace {

using FrameEnds = std::map<u32, u32>;

constexpr u32 kBeingReplaced = 3;

/// The frames of the chain whose ends are at an offset of the base header.
std::vector<u32> walk_chain(const std::string& data, std::size_t ends, bool messages,
                            FrameEnds& seen) {
  std::vector<u32> frames;
  u32 prev = 0;
  // A frame holds its next frame at +4 and its previous one at +8. std::exchange moves on and
  // hands the old offset to prev, so at the end prev is the last frame, which the header must name
  // as well.
  for (u32 at = dword_at(data, ends); at != 0; prev = std::exchange(at, dword_at(data, at + 4))) {
    // A frame ends 28 bytes plus its length after its start: one of length 500 at 256 ends at 784.
    // The map is shared by both chains, so this stops a loop and also finds a frame that is in
    // both.
    if (!seen.emplace(at, at + 28 + dword_at(data, at + 12)).second) {
      ADD_FAILURE() << "frame " << at << " is reached twice";
      break;
    }
    const u32 type = word_at(data, at + 24);
    EXPECT_EQ(dword_at(data, at), 0xAFAE4453);
    EXPECT_EQ(dword_at(data, at + 8), prev);
    // The used length may not exceed the length of the frame, and is 0 in a free frame.
    EXPECT_LE(dword_at(data, at + 16), messages ? dword_at(data, at + 12) : 0);
    EXPECT_TRUE(messages ? type == 0 || type == kBeingReplaced : type == 1) << type;
    frames.push_back(at);
  }
  EXPECT_EQ(dword_at(data, ends + 4), prev);
  return frames;
}

u32 uid_in_frame(const std::string& data, u32 frame) { return dword_at(data, frame + 28 + 214); }

/// Each record names its message's frame, in the order of the chain, but while the message is
/// being written: then its frame, if it has one yet, is marked as being replaced.
void expect_indexed(const std::string& data, const std::string& index,
                    const std::vector<u32>& chain) {
  // Moves on only when a record has been matched. For records (A, 1), (0, 2), (B, 3) and the chain
  // A, B, the second is skipped as a message without a frame, and B is still there for the third.
  auto frame = chain.begin();
  u32 last_uid = 0;
  for (std::size_t n = 0; n < dword_at(data, 4); ++n) {
    const u32 indexed = dword_at(index, 12 * n);
    const u32 uid = dword_at(index, 12 * n + 4);
    // UIDs must rise strictly, and the start at 0 rules out a UID of 0.
    EXPECT_GT(uid, std::exchange(last_uid, uid));
    const bool replaced = frame != chain.end() && word_at(data, *frame + 24) == kBeingReplaced &&
                          uid_in_frame(data, *frame) == uid;
    if (indexed == 0 && !replaced) continue;
    if (frame == chain.end()) {
      ADD_FAILURE() << "message " << n + 1 << " is not in the chain";
      return;
    }
    EXPECT_EQ(indexed, replaced ? 0 : *frame) << "message " << n + 1;
    EXPECT_EQ(uid_in_frame(data, *frame++), uid);
  }
  // A frame left over here is in the chain but not in the index.
  EXPECT_EQ(frame, chain.end());
  EXPECT_GT(dword_at(data, 20), last_uid);
}

}  // namespace

MsgBaseTest::MsgBaseTest() {
  MapiParams params;
  mapi_open(params);
}

MsgBaseTest::~MsgBaseTest() {
  mapi_close();
  mapi_params = {};
  // hooks_ was copied before the constructor's body called mapi_open(), so these are the hooks
  // from before the test.
  mapi_hooks = hooks_;
}

// GoogleTest finds this by its name and prints a failed comparison as a tuple.
void PrintTo(const Message& message, std::ostream* out) {
  *out << ::testing::PrintToString(std::tie(message.to, message.ctrl, message.text));
}

MsgHeader header_to(std::string_view name) {
  MsgHeader header{.origin = {1}, .destination = {1}};
  header.to = name;
  return header;
}

OpenArea open_base(u16 type) { return {"base", AreaMode::kOpenOrCreate, type}; }

bool write(const OpenMsg& msg, const Message& message) {
  const MsgHeader header = header_to(message.to);
  // A handle that did not open gives false before it is used.
  return msg && msg.get()->area->ops->write_msg(
                    msg.get(), false, &header, message.text, static_cast<u32>(message.text.size()),
                    message.ctrl.empty() ? "" : terminated(message.ctrl)) == 0;
}

bool store(const OpenArea& area, const Message& message, u32 number) {
  OpenMsg msg(area, MsgMode::kCreate, number);
  // Closed by hand, since a destructor could not report that the close failed.
  return write(msg, message) && msg.close();
}

void store_numbered(const OpenArea& area, int count) {
  // A failed assertion leaves only this function, so the caller goes on.
  for (int n = 1; n <= count; ++n) ASSERT_TRUE(store(area, {.text = std::to_string(n)}));
}

std::optional<Message> load(const OpenArea& area, u32 number) {
  const OpenMsg msg(area, MsgMode::kRead, number);
  if (!msg) return std::nullopt;
  MsgHeader header;
  // Text beyond 100,000 bytes would be cut, and the check against text_len() would then fail.
  std::string text(100'000, '?');
  std::string ctrl(2000, '?');
  const u32 length = area->ops->read_msg(msg.get(), &header, 0, text, ctrl);
  if (length == kMapiFailed) return std::nullopt;
  EXPECT_EQ(area->ops->text_len(msg.get()), length);
  return Message{std::string(header.to), text.substr(0, length), text_at(ctrl, 0)};
}

std::string texts(const OpenArea& area) {
  std::string all;
  for (u32 number = 1; number <= area->highest; ++number) {
    all += (number > 1 ? " " : "") + load(area, number).value_or(Message{.text = "?"}).text;
  }
  return all;
}

void expect_sound(const TempDrive& drive) {
  const std::string data = drive.read("base.vtd");
  FrameEnds frames;
  EXPECT_EQ(dword_at(data, 4), dword_at(data, 8));
  expect_indexed(data, drive.read("base.vti"), walk_chain(data, 104, true, frames));
  walk_chain(data, 112, false, frames);
  u32 end = 256;
  // The map is sorted by offset, so each frame must start where the one before ended, the first at
  // 256.
  for (const auto& [start, frame_end] : frames) EXPECT_EQ(start, std::exchange(end, frame_end));
  EXPECT_EQ(dword_at(data, 120), end);
  EXPECT_EQ(data.size(), end);
}

}  // namespace velmora::test
