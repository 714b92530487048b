// The two files of a Vortel base. The data file is a base header followed by frames, each on one of
// two doubly linked chains: the messages in their order, and the free frames. The index file has a
// record for each message.
#pragma once

#include <string_view>

#include "support/record.h"

namespace velmora {

inline constexpr std::string_view kVtDataExtension = ".vtd";
inline constexpr std::string_view kVtIndexExtension = ".vti";

/// Frames are known by their offsets in the data file, which the board takes for signed.
inline constexpr u32 NULL_FRAME = 0;
inline constexpr u32 kVtLargestOffset = 0x7FFFFFFF;

inline constexpr u32 kVtMostMessages = 1'000'000;
inline constexpr u32 kVtFrameId = 0xAFAE4453;

// Frame types.
inline constexpr u16 kVtFrameMessage = 0;
inline constexpr u16 kVtFrameFree = 1;
inline constexpr u16 kVtFrameBeingReplaced = 3;

/// In a message's frame a `MsgHeader`, the control information and the text follow.
struct VtFrameHeader {
  le32 id = kVtFrameId;
  le32 next;
  le32 prev;
  le32 frame_length;  ///< the room after this header
  le32 msg_length;    ///< how much of it the message takes
  le32 ctrl_length;
  le16 type;
  Reserved<2> reserved;
};
static_assert(sizeof(VtFrameHeader) == 28);

struct VtChain {
  le32 foFirst;
  le32 foLast;
};

struct VtBaseHeader {
  le16 length;
  Reserved<2> reserved;
  le32 count;
  le32 highest;    ///< always the count
  le32 kept_msgs;  ///< the leading messages that trimming spares; only 16 bits count
  le32 high_water_uid;
  le32 next_uid;
  FixedText<80> path;  ///< as given at creation
  VtChain messages;
  VtChain free_frames;
  le32 end_of_data;
  le32 max_msgs;  ///< 0: any number
  le16 age_days;
  le16 frame_header_size;
  Reserved<124> spare;
};
static_assert(sizeof(VtBaseHeader) == 256);

inline constexpr u32 kVtNoUid = 0xFFFFFFFF;
inline constexpr u32 kVtNoHash = 0xFFFFFFFF;
inline constexpr u32 kVtHashRead = 0x80000000;  ///< the message has `kMsgAttrRead`

/// While its message is being created or replaced, a record has only its UID. One without even that
/// is a filler, beyond the last message.
struct VtIndexRecord {
  le32 frame = NULL_FRAME;
  le32 uid = kVtNoUid;    ///< ascending through the file
  le32 hash = kVtNoHash;  ///< of the to-name

  bool is_filler() const { return uid == kVtNoUid; }
};
static_assert(sizeof(VtIndexRecord) == 12);

}  // namespace velmora
