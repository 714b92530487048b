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
template <class Key, class Value>
using HookMap = std::map<Key, Value, std::less<Key>, HookAllocator<std::pair<const Key, Value>>>;
template <class Key>
using HookSet = std::set<Key, std::less<Key>, HookAllocator<Key>>;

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

/// The frame that holds each message, by UID; null for a message that has none.
bool find_messages(Frames& frames, const HookVector<VtIndexRecord>& records,
                   HookMap<u32, Found*>& messages) {
  HookMap<u32, u32> indexed;  // frame to UID
  HookSet<u32> unwritten;     // the UIDs of records without a frame
  for (const VtIndexRecord& record : records) {
    if (record.is_filler() || record.uid == 0) continue;
    if (record.frame == NULL_FRAME) {
      unwritten.insert(record.uid);
    } else {
      indexed[record.frame] = record.uid;
    }
  }
  const auto is_indexed = [&](const Found& found) {
    const auto record = indexed.find(found.frame.offset);
    return record != indexed.end() && record->second == found.uid;
  };
  for (Found& found : frames) {
    const auto record = indexed.find(found.frame.offset);
    if (found.uid == 0 && record != indexed.end()) found.uid = record->second;
  }
  for (Found& found : frames) {
    if (found.type() != kVtFrameMessage) continue;
    if (found.uid == 0) return mapi_fail(kMapiBadFile);
    Found*& holder = messages[found.uid];
    if (holder == nullptr || is_indexed(found)) {
      holder = &found;
    } else if (!is_indexed(*holder)) {
      return mapi_fail(kMapiBadFile);  // two copies, and nothing tells which is the message
    }
  }
  for (Found& found : frames) {
    if (found.type() != kVtFrameBeingReplaced || messages.contains(found.uid)) continue;
    if (found.uid == 0) return mapi_fail(kMapiBadFile);
    if (!unwritten.contains(found.uid)) found.frame.header.type = kVtFrameMessage;
    messages[found.uid] = &found;
  }
  for (const u32 uid : unwritten) messages.try_emplace(uid, nullptr);
  return messages.size() <= kVtMostMessages || mapi_fail(kMapiBadFile);
}

/// Links the frames, which are given by their places among all frames, in their order; and gives
/// the ends of the chain.
VtChain link(Frames& frames, const HookVector<std::size_t>& chain) {
  VtChain ends;
  VtFrame* prev = nullptr;
  for (const std::size_t place : chain) {
    VtFrame& frame = frames[place].frame;
    frame.header.prev = prev != nullptr ? prev->offset : NULL_FRAME;
    frame.header.next = NULL_FRAME;
    if (prev != nullptr) prev->header.next = frame.offset;
    if (ends.foFirst == NULL_FRAME) ends.foFirst = frame.offset;
    ends.foLast = frame.offset;
    prev = &frame;
  }
  return ends;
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
  HookMap<u32, Found*> messages;
  if (!vt_idx_read_all(area.index, area.count, records) ||
      !read_frames(area, file_length, frames) || !find_messages(frames, records, messages)) {
    return false;
  }
  const auto place_of = [&](const Found& found) {
    return static_cast<std::size_t>(&found - frames.data());
  };
  HookVector<std::size_t> chain;
  records.clear();
  for (const auto& [uid, found] : messages) {
    const bool whole = found != nullptr && found->type() == kVtFrameMessage;
    records.push_back(
        {whole ? found->frame.offset : NULL_FRAME, uid, whole ? found->hash : kVtNoHash});
    if (found == nullptr) continue;
    found->in_chain = true;
    chain.push_back(place_of(*found));
  }
  HookVector<std::size_t> free;
  for (Found& found : frames) {
    if (found.in_chain) continue;
    found.frame.header = {.frame_length = found.frame.header.frame_length, .type = kVtFrameFree};
    free.push_back(place_of(found));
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
  if (!area.fHaveExclusive || area.unfinished) return true;
  area.unfinished = true;
  // A write at the end of data or beyond makes the file longer by itself. A file that is shorter
  // is damaged, and must not be filled up here: the change refuses it.
  const u32 end = area.header_on_disk.end_of_data;
  if (offset >= end || area.data_file.seek_end() != end) return true;
  return area.data_file.write_at(end, bytes_of(u8{0})) || mapi_fail(kMapiWriteError);
}

void vt_mark_finished(VtAreaData& area) {
  if (!std::exchange(area.unfinished, false)) return;
  // Should the cut fail, the next writer finds nothing to put right but the length.
  const i64 end = area.header.end_of_data;
  if (area.data_file.seek_end() > end) file_set_length(area.data_file.handle(), end);
}

void vt_keep_unfinished(VtAreaData& area) {
  if (!area.unfinished) return;
  const i64 end = area.header.end_of_data;
  // Should the write fail, the next change in the lock tries again.
  area.unfinished =
      area.data_file.seek_end() != end || area.data_file.write_at(end, bytes_of(u8{0}));
}

bool vt_recover(VtAreaData& area) {
  // Without SHARE nothing tells a dead writer from one that is at work. Inside a caller's lock the
  // base was put right when the lock was taken.
  if (!mapi_params.share_loaded || area.index.load_count > 0) return true;
  const i64 length = area.data_file.seek_end();
  if (length <= area.header.end_of_data) return true;
  area.unfinished = true;
  return mapi_allocating([&] { return rebuild(area, length); }, false);
}

}  // namespace velmora
