/*
 * Reads, checks and writes the base header and the frames of the data file, and keeps the frames
 * linked in their chains. A change to a chain writes the neighbouring frames at once but moves the
 * chain's ends only in `area.header`, so it is not complete until the caller has written the base
 * header too. The link checks belong before the first write, and relinking needs exclusive access.
 */
#include "msgbase/vt_help.h"

#include <algorithm>
#include <cerrno>

#include "msgbase/name_hash.h"
#include "msgbase/vt_recover.h"
#include "support/assertion.h"

namespace velmora {
namespace {

constexpr u16 kLongestBaseHeader = 1023;

// Refuses `NULL_FRAME` along with every other offset inside the base header: 255 fails, and 256 is
// the lowest that passes.
bool is_frame_offset(u32 offset) {
  return offset >= sizeof(VtBaseHeader) && offset <= kVtLargestOffset;
}

/// Without the lock, other nodes may have added frames since the header was read.
bool data_reaches(VtAreaData& area, i64 end) {
  return end <= area.header.end_of_data ||
         (area.file_locks == 0 && end <= area.data_file.seek_end());
}

// A free frame holds no message, so only its room is tested. For the others, the lower bound on
// the message length keeps `text_length` from wrapping below zero.
bool has_sound_lengths(VtAreaData& area, const VtFrame& frame) {
  const VtFrameHeader& header = frame.header;
  if (area.header.frame_header_size < sizeof(VtFrameHeader)) return false;
  if (!data_reaches(area, area.header_offset(frame) + header.frame_length)) return false;
  return header.type == kVtFrameFree ||
         (header.msg_length >= sizeof(MsgHeader) + header.ctrl_length &&
          header.msg_length <= header.frame_length);
}

bool has_sound_links(VtAreaData& area, const VtFrame& frame) {
  const u32 prev = frame.header.prev;
  const u32 next = frame.header.next;
  const bool loops =
      prev == frame.offset || next == frame.offset || (prev == next && prev != NULL_FRAME);
  return !loops && data_reaches(area, std::max(prev, next));
}

bool vt_check_frame(const VtFrameHeader& header) {
  switch (header.type) {
    case kVtFrameMessage: return true;
    case kVtFrameFree: return mapi_fail(kMapiFreeFrame);
    case kVtFrameBeingReplaced: return mapi_fail(kMapiLocked);
    default: return mapi_fail(kMapiBadFile);
  }
}

bool set_link(VtAreaData& area, u32 offset, le32 VtFrameHeader::*link, u32 target) {
  VtFrame frame;
  if (!vt_read_frame_header(area, offset, frame)) return false;
  frame.header.*link = target;
  return vt_write_frame_header(area, frame);
}

/// Makes `after` follow the frame's predecessor, and `before` precede its successor.
bool point_neighbours(VtAreaData& area, VtChain& chain, const VtFrameHeader& frame, u32 after,
                      u32 before) {
  // With B between A and C, unlinking B passes C and A, so A's next becomes C and C's prev becomes
  // A. Linking B passes B for both.
  VELMORA_ASSERT(area.fHaveExclusive);
  if (frame.prev != NULL_FRAME && !vt_set_frame_next(area, frame.prev, after)) return false;
  if (frame.next != NULL_FRAME && !vt_set_frame_prev(area, frame.next, before)) return false;
  // The ends move only once both neighbours are written. Unlinking the only frame of a chain
  // leaves both ends `NULL_FRAME`.
  if (frame.prev == NULL_FRAME) chain.foFirst = after;
  if (frame.next == NULL_FRAME) chain.foLast = before;
  return true;
}

/// A link of the frame at the offset. `NULL_FRAME` stands beyond an end of the chain, and there
/// the link leads to that end.
bool read_link(VtAreaData& area, u32 offset, le32 VtFrameHeader::*link, u32 end, u32& target) {
  if (offset == NULL_FRAME) {
    target = end;
    return true;
  }
  VtFrame frame;
  if (!vt_read_frame_header(area, offset, frame)) return false;
  target = frame.header.*link;
  return true;
}

/// The frame of the nearest message before or after the numbered one whose record names one; else
/// none.
bool nearest_frame(VtAreaData& area, u32 number, bool later, u32& frame) {
  // The empty record starts the loop, so the numbered message's own record is not looked at.
  // Searching before message 1 reads nothing and finds none.
  VtIndexRecord record;
  while (record.frame == NULL_FRAME && (later ? number < area.count : number > 1)) {
    number = later ? number + 1 : number - 1;
    if (!vt_idx_get(area.index, number, record)) return false;
  }
  frame = record.frame;
  return true;
}

}  // namespace

bool vt_read_data(VtAreaData& area, i64 offset, MutableBytes buffer) {
  return area.data_file.read_at(offset, buffer) || mapi_fail(kMapiBadFile);
}

bool vt_write_data(VtAreaData& area, i64 offset, ConstBytes bytes) {
  // The mark must be in place before the first byte changes, so that a change cut short can be
  // noticed. An empty write changes nothing and needs none.
  if (!bytes.empty() && !vt_mark_unfinished(area, offset)) return false;
  return area.data_file.write_at(offset, bytes) || mapi_fail(kMapiWriteError);
}

bool vt_read_base_header(VtAreaData& area, VtBaseHeader& header) {
  if (vt_read_data(area, 0, bytes_of(header))) return true;
  const bool locked = errno == dos::kLockViolation || errno == dos::kInvalidHandle;
  return mapi_fail(locked ? kMapiLocked : kMapiBadFile);
}

bool vt_write_base_header(VtAreaData& area, const VtBaseHeader& header) {
  // One write, which is whole or not made at all; and it is what ends a change.
  if (!area.data_file.write_at(0, bytes_of(header))) return mapi_fail(kMapiWriteError);
  area.header_on_disk = header;
  return true;
}

bool vt_header_on_disk(const VtAreaData& area, const VtBaseHeader& header) {
  return std::ranges::equal(bytes_of(header), bytes_of(area.header_on_disk));
}

bool vt_check_header(const VtBaseHeader& header) {
  const auto is_within_data = [&](const VtChain& chain) {
    return std::max(static_cast<i32>(chain.foFirst), static_cast<i32>(chain.foLast)) <=
           static_cast<i32>(header.end_of_data);
  };
  // The sum is made in 64 bits, since a `next_uid` of 0xFFFFFFFF would wrap to 0 in 32 and refuse
  // every base with messages.
  const bool counts_agree = header.count == header.highest && header.count <= kVtMostMessages &&
                            header.count <= u64{header.next_uid} + 1;
  const bool layout_agrees = header.length >= sizeof(VtBaseHeader) &&
                             header.length <= kLongestBaseHeader && header.end_of_data != 0 &&
                             is_within_data(header.messages) && is_within_data(header.free_frames);
  return (counts_agree && layout_agrees) || mapi_fail(kMapiBadFile);
}

void vt_header_to_mem(VtAreaData& area, const VtBaseHeader& header) {
  area.header = area.header_on_disk = header;
  // Only the working copy is cut to 16 bits: a stored 0x10005 becomes 5 here, while
  // `header_on_disk` keeps what was read.
  area.header.kept_msgs = static_cast<u16>(header.kept_msgs);
  area.count = area.highest = header.count;
  area.high_water = header.high_water_uid;
}

VtBaseHeader vt_mem_to_header(const VtAreaData& area) {
  VtBaseHeader header = area.header;
  header.count = area.count;
  header.highest = area.highest;
  header.high_water_uid = area.high_water;
  return header;
}

bool vt_refresh_header(VtAreaData& area) {
  VtBaseHeader header;
  if (!vt_read_base_header(area, header) || !vt_check_header(header)) return false;
  vt_header_to_mem(area, header);
  return true;
}

u32 vt_index_hash(const MsgHeader& header) {
  const u32 read_flag = (header.attributes & kMsgAttrRead) != 0 ? kVtHashRead : 0;
  return vt_name_hash(header.to) | read_flag;
}

bool vt_read_frame_header(VtAreaData& area, u32 offset, VtFrame& frame) {
  // `frame` is filled in before the checks on what was read, so after a failure its contents must
  // not be used.
  if (!is_frame_offset(offset)) return mapi_fail(kMapiBadArgument);
  frame.offset = offset;
  if (!vt_read_data(area, offset, bytes_of(frame.header))) return false;
  return (frame.header.id == kVtFrameId && has_sound_lengths(area, frame) &&
          has_sound_links(area, frame)) ||
         mapi_fail(kMapiBadFile);
}

bool vt_write_frame_header(VtAreaData& area, const VtFrame& frame) {
  if (!is_frame_offset(frame.offset)) return mapi_fail(kMapiBadArgument);
  return vt_write_data(area, frame.offset, bytes_of(frame.header));
}

bool vt_set_frame_next(VtAreaData& area, u32 offset, u32 next) {
  return set_link(area, offset, &VtFrameHeader::next, next);
}

bool vt_set_frame_prev(VtAreaData& area, u32 offset, u32 prev) {
  return set_link(area, offset, &VtFrameHeader::prev, prev);
}

bool vt_read_msg_frame(VtAreaData& area, u32 offset, VtFrame& frame) {
  return vt_read_frame_header(area, offset, frame) && vt_check_frame(frame.header);
}

// At an end of the chain, `foFirst` or `foLast` stands in for the missing frame's link. With 0 and
// 512, `foFirst` must be 512 and that frame's prev 0; with 0 and 0, the chain must be empty.
bool vt_check_link(VtAreaData& area, const VtChain& chain, u32 prev, u32 next) {
  u32 after_prev = NULL_FRAME;
  u32 before_next = NULL_FRAME;
  if (!read_link(area, prev, &VtFrameHeader::next, chain.foFirst, after_prev) ||
      !read_link(area, next, &VtFrameHeader::prev, chain.foLast, before_next)) {
    return false;
  }
  return (after_prev == next && before_next == prev) || mapi_fail(kMapiBadFile);
}

// The frame's own links are read from the disk again, so a header in hand that has gone stale
// fails just as a broken neighbour does.
bool vt_check_linked(VtAreaData& area, const VtChain& chain, const VtFrame& frame) {
  return vt_check_link(area, chain, frame.header.prev, frame.offset) &&
         vt_check_link(area, chain, frame.offset, frame.header.next);
}

bool vt_check_free_chain(VtAreaData& area) {
  const VtChain& chain = area.header.free_frames;
  if (chain.foLast == NULL_FRAME) return chain.foFirst == NULL_FRAME || mapi_fail(kMapiBadFile);
  VtFrame last;
  if (!vt_read_frame_header(area, chain.foLast, last)) return false;
  return (last.header.type == kVtFrameFree && last.header.next == NULL_FRAME) ||
         mapi_fail(kMapiBadFile);
}

bool vt_link_frame(VtAreaData& area, VtChain& chain, const VtFrame& frame) {
  return point_neighbours(area, chain, frame.header, frame.offset, frame.offset);
}

bool vt_unlink_frame(VtAreaData& area, VtChain& chain, const VtFrameHeader& frame) {
  return point_neighbours(area, chain, frame, frame.next, frame.prev);
}

bool vt_free_frame(VtAreaData& area, const VtFrame& frame) {
  VtChain& chain = area.header.free_frames;
  // The room is kept, and the message lengths go to 0. If the last free frame is at 1024, one at
  // 2048 gets 1024 as its prev, and `foLast` becomes 2048. In an empty chain it becomes both ends.
  const VtFrame freed{
      frame.offset,
      {.prev = chain.foLast, .frame_length = frame.header.frame_length, .type = kVtFrameFree}};
  // The frame's header goes out first, so that no neighbour points at a frame that does not yet
  // look free.
  return vt_write_frame_header(area, freed) && vt_link_frame(area, chain, freed);
}

/// Without SHARE, a writer that died after it linked a frame at the end of the chain, and before it
/// wrote the base header, leaves the last frame that the header names one behind the chain's end.
bool catch_up_last(VtAreaData& area, u32 last) {
  VtChain& chain = area.header.messages;
  if (mapi_params.share_loaded || last == NULL_FRAME || chain.foLast == NULL_FRAME ||
      chain.foLast == last) {
    return true;
  }
  // The end moves up by one frame at most, and only when both frames agree on the link. Otherwise
  // it stays, and the last check in `vt_find_place` reports the mismatch.
  VtFrame behind;
  VtFrame end;
  if (!vt_read_frame_header(area, chain.foLast, behind) || !vt_read_frame_header(area, last, end)) {
    return false;
  }
  if (behind.header.next == last && end.header.prev == chain.foLast) chain.foLast = last;
  return true;
}

bool vt_find_place(VtAreaData& area, u32 number, u32 uid, VtPlace& place) {
  const VtChain& chain = area.header.messages;
  // Take UIDs 10 to 13, with no frames recorded for 11 and 12. A search for 12 walks from the
  // frame of 10 towards that of 13: a frame with 11 moves the place behind it, and one with 12
  // also sets `taken`.
  u32 later = NULL_FRAME;
  if (!nearest_frame(area, number, false, place.prev) ||
      !nearest_frame(area, number, true, later) ||
      !read_link(area, place.prev, &VtFrameHeader::next, chain.foFirst, place.next)) {
    return false;
  }
  // The frames between those two are missing from the index, but each holds its message's UID.
  for (u32 passed = 0; place.next != NULL_FRAME && place.next != later; ++passed) {
    VtFrame frame;
    MsgHeader header;
    // In a damaged chain that runs in a circle, this limit is what ends the walk.
    if (passed > area.count) return mapi_fail(kMapiBadFile);
    if (!vt_read_frame_header(area, place.next, frame) ||
        !vt_read_data(area, area.header_offset(frame), bytes_of(header))) {
      return false;
    }
    const bool has_uid = (header.attributes & kMsgAttrHasUid) != 0;
    if (has_uid && header.uid > uid) break;
    // A frame without a UID cannot be told from the one sought, so it counts as taken.
    place = {frame.offset, frame.header.next, place.taken || !has_uid || header.uid == uid};
  }
  return (place.next != NULL_FRAME || catch_up_last(area, place.prev)) &&
         vt_check_link(area, chain, place.prev, place.next);
}

}  // namespace velmora
