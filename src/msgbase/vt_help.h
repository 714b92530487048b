// The data file of a Vortel base: its header, its frames and their two chains.
#pragma once

#include "msgbase/vt_handle.h"

namespace velmora {

/// Error 2 or 4 unless every byte is transferred.
bool vt_read_data(VtAreaData& area, i64 offset, MutableBytes buffer);
bool vt_write_data(VtAreaData& area, i64 offset, ConstBytes bytes);

/// Error 9 while another process holds the lock, whose byte is the header's first.
bool vt_read_base_header(VtAreaData& area, VtBaseHeader& header);
bool vt_write_base_header(VtAreaData& area, const VtBaseHeader& header);
/// Whether the header is the one that was last read or written.
bool vt_header_on_disk(const VtAreaData& area, const VtBaseHeader& header);
bool vt_check_header(const VtBaseHeader& header);
void vt_header_to_mem(VtAreaData& area, const VtBaseHeader& header);
VtBaseHeader vt_mem_to_header(const VtAreaData& area);

/// Reads, checks and takes over the header as it is now.
bool vt_refresh_header(VtAreaData& area);

/// What a message's index record holds of its header.
u32 vt_index_hash(const MsgHeader& header);

/// A header that is read has been checked: its frame lies within the data, and a message within
/// the frame.
bool vt_read_frame_header(VtAreaData& area, u32 offset, VtFrame& frame);
bool vt_write_frame_header(VtAreaData& area, const VtFrame& frame);
bool vt_set_frame_next(VtAreaData& area, u32 offset, u32 next);
bool vt_set_frame_prev(VtAreaData& area, u32 offset, u32 prev);

/// Reads the header of a frame that must hold a message that nobody is replacing.
bool vt_read_msg_frame(VtAreaData& area, u32 offset, VtFrame& frame);

// A change checks the links that it is about to rewrite before it writes anything, so that a
// damaged base is left no worse.

/// Error 2 unless the two frames name each other. `NULL_FRAME` stands for an end of the chain.
bool vt_check_link(VtAreaData& area, const VtChain& chain, u32 prev, u32 next);
/// Error 2 unless the frame is where its header says.
bool vt_check_linked(VtAreaData& area, const VtChain& chain, const VtFrame& frame);
/// Error 2 unless `vt_free_frame` can append to the free chain.
bool vt_check_free_chain(VtAreaData& area);

/// Points the frame's neighbours at it; or past it, at each other. Its own header is not written.
bool vt_link_frame(VtAreaData& area, VtChain& chain, const VtFrame& frame);
bool vt_unlink_frame(VtAreaData& area, VtChain& chain, const VtFrameHeader& frame);

/// Appends a frame that is on no chain to the free one.
bool vt_free_frame(VtAreaData& area, const VtFrame& frame);

/// Where a message whose index record names no frame belongs in the message chain.
struct VtPlace {
  u32 prev = NULL_FRAME;
  u32 next = NULL_FRAME;
  bool taken = false;  ///< it has a frame there all the same: someone is replacing it
};
bool vt_find_place(VtAreaData& area, u32 number, u32 uid, VtPlace& place);

}  // namespace velmora
