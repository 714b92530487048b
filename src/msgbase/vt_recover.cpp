// The mark of an unfinished change, and putting a base right from its frames.
//
// The mark is one byte more in the data file than its end of data gives. Only a writer that holds
// the lock, which needs SHARE, makes it, so that nobody can be at work on the base when it is
// found:
// - Before the first write of a change under exclusive access, the writer writes a zero byte at the
//   end of data; a change whose first write makes a new frame there lengthens the file by itself.
// - The byte goes once the base header that ends the change is written: the file is cut back to the
//   end of data that the header gives. Under a caller's lock the change lasts until the lock ends,
//   since the index is written back only then: each exclusive section in it leaves a byte at the
//   end of data that it writes, even one whose only write is the header that counts a record in
//   memory, and the unlock cuts the file once the index is written.
// - A change that fails halfway writes no base header, and puts the base right at once, as below.
//   Should even that fail, the byte stays for the next writer.
//
// A writer that takes the lock and finds the file longer than its end of data knows that the one
// that made the change is gone. Before its own work, it rebuilds the two chains, the index and the
// counts from the frames themselves:
// - a frame of type 0 holds a whole message, since its header is written after its contents: it is
//   kept, even one that no index record names yet (a first write that is finished) or none names
//   any more (a deletion that is taken back). Beyond the end of data, only one that carries its UID
//   is. One that neither carries a UID nor is named by a record is a frame that a node linked and
//   died before filling: it is freed;
// - a frame of type 1 is free, even one that an index record still names (a trim that is finished);
// - a frame of type 3 is still being replaced when the message's record names no frame, as its
//   writer leaves it between the open and the first write; it stays as it is. Else it is freed when
//   a frame of type 0 holds the same message, and is a message again when none does;
// - a record without a frame that no frame answers to stays, as a message that was created but
//   never written.
// The index and the message chain follow the UIDs; the free chain follows the offsets. Where the
// frames and the index disagree (a frame that keeps a UID other than that of the record naming it,
// unless a batch reused the frame for a newer message, or two whole frames of one UID), no writer
// of ours has left the base so: it is left as it is, with error 2.

#include "msgbase/vt_recover.h"

#include <algorithm>
#include <map>
#include <set>

#include "msgbase/vt_help.h"
#include "support/files.h"

namespace velmora {
namespace {

/// Frames are only ever made at the end of the data, and never split, so they tile the file.
constexpr u32 kFirstFrame = sizeof(VtBaseHeader);

struct Found {
  VtFrame frame;
  VtFrameHeader as_read;
  u32 uid = 0;  ///< 0 when its message has none of its own
  u32 hash = kVtNoHash;
  bool in_chain = false;

  u16 type() const { return frame.header.type; }
  i64 end(const VtAreaData& area) const {
    return area.header_offset(frame) + frame.header.frame_length;
  }
};

using Frames = HookVector<Found>;
/// Frames by their places in `Frames`.
using Places = HookVector<std::size_t>;
constexpr std::size_t kNoFrame = SIZE_MAX;

template <class Key, class Value>
using HookMap = std::map<Key, Value, std::less<Key>, HookAllocator<std::pair<const Key, Value>>>;
template <class Key>
using HookSet = std::set<Key, std::less<Key>, HookAllocator<Key>>;

/// The place of the frame that holds each message, by UID; `kNoFrame` for a message without one.
using Messages = HookMap<u32, std::size_t>;

/// A whole frame at the offset that ends by `end`, with the message that it holds; or none.
bool read_frame(VtAreaData& area, u32 offset, i64 end, Found& found) {
  VtFrameHeader& header = found.frame.header;
  found.frame.offset = offset;
  if (area.header.frame_header_size < sizeof(VtFrameHeader) || offset + i64{sizeof header} > end ||
      !area.data_file.read_at(offset, bytes_of(header)) || header.id != kVtFrameId ||
      found.end(area) > end) {
    return false;
  }
  found.as_read = header;
  if (header.type == kVtFrameFree) return true;
  MsgHeader message;
  if ((header.type != kVtFrameMessage && header.type != kVtFrameBeingReplaced) ||
      u64{header.msg_length} < sizeof(MsgHeader) + u64{header.ctrl_length} ||
      header.msg_length > header.frame_length ||
      !area.data_file.read_at(area.header_offset(found.frame), bytes_of(message))) {
    return false;
  }
  if ((message.attributes & kMsgAttrHasUid) != 0) found.uid = message.uid;
  found.hash = vt_index_hash(message);
  return true;
}

/// Every frame up to the end of data, and one beyond it that a first write finished.
bool read_frames(VtAreaData& area, i64 file_length, Frames& frames) {
  const u32 end = area.header.end_of_data;
  if (end < kFirstFrame) return mapi_fail(kMapiBadFile);
  // A frame that would reach beyond the end of data is not read, so the last one ends there.
  for (i64 at = kFirstFrame; at < end; at = frames.back().end(area)) {
    if (!read_frame(area, static_cast<u32>(at), end, frames.emplace_back())) {
      return mapi_fail(kMapiBadFile);
    }
  }
  // Ours writes the message, with its UID, before the frame header. A node may link the frame, and
  // fill it only after the base header that ends the change: one that died before leaves zeros.
  Found beyond;
  if (read_frame(area, end, file_length, beyond) && beyond.type() == kVtFrameMessage &&
      beyond.uid != 0) {
    frames.push_back(beyond);
  }
  return true;
}

/// Gives each frame that a record names the record's UID, unless it keeps one of its own. Error 2
/// where the two disagree.
bool take_indexed_uids(Frames& frames, const HookMap<u32, u32>& indexed, u32 newest) {
  for (Found& found : frames) {
    const auto record = indexed.find(found.frame.offset);
    if (found.type() == kVtFrameFree || record == indexed.end()) continue;
    if (found.uid == 0) {
      found.uid = record->second;
    } else if (found.uid != record->second && found.uid <= newest) {
      // A batch under a caller's lock may free a frame and reuse it for a message whose UID is
      // newer than any that the index on disk holds; nothing else changes a frame's UID.
      return mapi_fail(kMapiBadFile);
    }
  }
  return true;
}

bool find_messages(Frames& frames, const HookVector<VtIndexRecord>& records, Messages& messages) {
  HookMap<u32, u32> indexed;  // frame to UID
  HookSet<u32> unwritten;     // the UIDs of records without a frame
  u32 newest = 0;
  for (const VtIndexRecord& record : records) {
    if (record.is_filler() || record.uid == 0) continue;
    newest = std::max<u32>(newest, record.uid);
    if (record.frame == NULL_FRAME) {
      unwritten.insert(record.uid);
    } else {
      indexed[record.frame] = record.uid;
    }
  }
  if (!take_indexed_uids(frames, indexed, newest)) return false;
  for (std::size_t place = 0; place < frames.size(); ++place) {
    const Found& found = frames[place];
    // A frame without a UID is one that a node never filled, and is left out.
    if (found.type() != kVtFrameMessage || found.uid == 0) continue;
    if (!messages.try_emplace(found.uid, place).second) return mapi_fail(kMapiBadFile);
  }
  for (std::size_t place = 0; place < frames.size(); ++place) {
    Found& found = frames[place];
    if (found.type() != kVtFrameBeingReplaced || messages.contains(found.uid)) continue;
    if (found.uid == 0) return mapi_fail(kMapiBadFile);
    if (!unwritten.contains(found.uid)) found.frame.header.type = kVtFrameMessage;
    messages[found.uid] = place;
  }
  for (const u32 uid : unwritten) messages.try_emplace(uid, kNoFrame);
  return messages.size() <= kVtMostMessages || mapi_fail(kMapiBadFile);
}

/// Links the frames in the order given; and gives the ends of the chain.
VtChain link(Frames& frames, const Places& chain) {
  const auto offset_at = [&](std::size_t at) { return frames[chain[at]].frame.offset; };
  for (std::size_t at = 0; at < chain.size(); ++at) {
    VtFrameHeader& header = frames[chain[at]].frame.header;
    header.prev = at > 0 ? offset_at(at - 1) : NULL_FRAME;
    header.next = at + 1 < chain.size() ? offset_at(at + 1) : NULL_FRAME;
  }
  if (chain.empty()) return {};
  return {offset_at(0), offset_at(chain.size() - 1)};
}

bool write_changed(VtAreaData& area, const Frames& frames) {
  return std::ranges::all_of(frames, [&](const Found& found) {
    return std::ranges::equal(bytes_of(found.frame.header), bytes_of(found.as_read)) ||
           vt_write_frame_header(area, found.frame);
  });
}

bool rebuild(VtAreaData& area, i64 file_length) {
  HookVector<VtIndexRecord> records;
  Frames frames;
  Messages messages;
  if (!vt_idx_read_all(area.index, area.count, records) ||
      !read_frames(area, file_length, frames) || !find_messages(frames, records, messages)) {
    return false;
  }
  Places chain;
  records.clear();
  for (const auto& [uid, place] : messages) {
    if (place == kNoFrame) {
      records.push_back({NULL_FRAME, uid, kVtNoHash});
      continue;
    }
    Found& found = frames[place];
    const bool whole = found.type() == kVtFrameMessage;
    records.push_back(
        {whole ? found.frame.offset : NULL_FRAME, uid, whole ? found.hash : kVtNoHash});
    found.in_chain = true;
    chain.push_back(place);
  }
  Places free;
  for (std::size_t place = 0; place < frames.size(); ++place) {
    VtFrame& frame = frames[place].frame;
    if (frames[place].in_chain) continue;
    frame.header = {.frame_length = frame.header.frame_length, .type = kVtFrameFree};
    free.push_back(place);
  }
  area.header.messages = link(frames, chain);
  area.header.free_frames = link(frames, free);
  if (!write_changed(area, frames) || !vt_idx_rewrite(area.index, records)) return false;

  area.count = area.highest = static_cast<u32>(records.size());
  area.current = std::min(area.current, area.count);
  if (!records.empty()) {
    area.header.next_uid = std::max<u32>(area.header.next_uid, records.back().uid + 1);
  }
  if (!frames.empty()) {
    area.header.end_of_data =
        static_cast<u32>(std::max<i64>(area.header.end_of_data, frames.back().end(area)));
  }
  return true;
}

}  // namespace

bool vt_mark_unfinished(VtAreaData& area, i64 offset) {
  if (!area.fHaveExclusive) return true;
  area.touched = true;
  if (!mapi_params.share_loaded || area.unfinished) return true;
  area.unfinished = true;
  // A write at the end of data or beyond makes the file longer by itself. A file that is shorter
  // is damaged, and must not be filled up here: the change refuses it.
  const u32 end = area.header_on_disk.end_of_data;
  if (offset >= end || area.data_file.seek_end() != end) return true;
  return area.data_file.write_at(end, bytes_of(u8{0})) || mapi_fail(kMapiWriteError);
}

void vt_mark_finished(VtAreaData& area) {
  if (!std::exchange(area.unfinished, false) || area.must_recover) return;
  // Should the cut fail, the next writer finds nothing to put right but the length.
  const i64 end = area.header.end_of_data;
  if (area.data_file.seek_end() > end) file_set_length(area.data_file.handle(), end);
}

bool vt_keep_unfinished(VtAreaData& area, bool header_changes) {
  // A new message's record, for one, goes only to the index in memory: the header that counts it
  // is the section's first write.
  if (header_changes && !vt_mark_unfinished(area, 0)) return false;
  if (!area.unfinished) return true;
  const i64 end = area.header.end_of_data;
  return area.data_file.seek_end() != end || area.data_file.write_at(end, bytes_of(u8{0})) ||
         mapi_fail(kMapiWriteError);
}

bool vt_recover(VtAreaData& area) {
  // Without SHARE nothing tells a dead writer from one that is at work. Inside a caller's lock the
  // byte is the lock's own, and the base was put right when the lock was taken, unless a change in
  // the lock failed since.
  if (!mapi_params.share_loaded) return true;
  const bool in_lock = area.index.load_count > 0;
  if (!area.must_recover && (in_lock || area.data_file.seek_end() <= area.header.end_of_data)) {
    return true;
  }
  // The mark must stand while the base is put right, and a change that failed may have made none.
  area.unfinished = false;
  if (!vt_mark_unfinished(area, 0)) return false;
  const i64 length = area.data_file.seek_end();
  const auto put_right = [&] {
    return mapi_allocating([&] { return rebuild(area, length); }, false);
  };
  const bool rebuilt = in_lock ? vt_idx_set_aside(area.index, put_right) : put_right();
  if (rebuilt) area.must_recover = false;
  return rebuilt;
}

bool vt_take_back(VtAreaData& area) {
  if (!mapi_params.share_loaded || !area.touched) return true;
  // Memory holds the change as far as it got, and the frames on disk say better where that was.
  const VtBaseHeader got = vt_mem_to_header(area);
  const u32 current = area.current;
  vt_header_to_mem(area, area.header_on_disk);
  area.current = std::min(current, area.count);
  area.must_recover = true;
  if (vt_recover(area)) return true;
  if (mapi_error != kMapiBadFile) return false;  // still marked, for the next writer
  // A damaged base, which a change leaves no worse: it stops before a link that is not sound.
  const VtBaseHeader on_disk = area.header_on_disk;
  vt_header_to_mem(area, got);
  area.header_on_disk = on_disk;
  area.current = current;
  area.must_recover = false;
  return false;
}

}  // namespace velmora
