#include "msgbase/vt_write.h"

#include "msgbase/vt_help.h"
#include "msgbase/vt_lock.h"
#include "msgbase/vt_msg.h"
#include "msgbase/vt_uid.h"
#include "support/files.h"

namespace velmora {
namespace {

/// What one call brings.
struct Content {
  const MsgHeader* header = nullptr;
  std::string_view ctrl;
  std::string_view text;
  bool append = false;
  u64 msg_length = 0;  ///< of the whole message; counts only in the first write
};

bool vt_write_header(VtMsgHandle& msg, const VtFrame& frame, MsgHeader header) {
  header.attributes |= kMsgAttrHasUid;
  header.uid = msg.record.uid;
  return vt_write_data(msg.base(), msg.base().header_offset(frame), bytes_of(header));
}

bool vt_write_ctrl(VtAreaData& area, const VtFrame& frame, std::string_view ctrl) {
  return vt_write_data(area, area.ctrl_offset(frame),
                       bytes_of(ctrl.substr(0, frame.header.ctrl_length)));
}

bool vt_write_text(VtMsgHandle& msg, const VtFrame& frame, bool append, std::string_view text) {
  const u32 start = append ? msg.text_written : 0;
  text = text.substr(0, frame.text_length() - start);
  if (!vt_write_data(msg.base(), msg.base().text_offset(frame) + start, bytes_of(text))) {
    return false;
  }
  msg.text_written = std::max(msg.text_written, start + static_cast<u32>(text.size()));
  return true;
}

bool write_content(VtMsgHandle& msg, const VtFrame& frame, const Content& content) {
  if (!msg.written) msg.text_written = 0;
  return (content.header == nullptr || vt_write_header(msg, frame, *content.header)) &&
         (msg.written || vt_write_ctrl(msg.base(), frame, content.ctrl)) &&
         vt_write_text(msg, frame, content.append, content.text);
}

bool vt_write_index(VtMsgHandle& msg, const MsgHeader& header) {
  return vt_idx_put(msg.base().index, msg.number,
                    {msg.frame.offset, msg.record.uid, vt_index_hash(header)});
}

/// Writes into the frame that the message has, provided that it still has it.
bool write_in_place(VtMsgHandle& msg, const VtIndexRecord& record, const Content& content) {
  if (record.frame != msg.frame.offset) return mapi_fail(kMapiLocked);
  VtFrame now;
  if (!vt_read_msg_frame(msg.base(), record.frame, now)) return false;
  if (now.header.msg_length != msg.frame.header.msg_length ||
      now.header.ctrl_length != msg.frame.header.ctrl_length) {
    return mapi_fail(kMapiLocked);
  }
  if (!msg.written && content.msg_length > now.header.msg_length) return mapi_fail(kMapiTooLarge);
  return write_content(msg, now, content);
}

/// First fit; `found` keeps no offset when nothing fits. Frames are never split. The walk cannot
/// go round, since each frame must name the one that it was reached from.
bool vt_find_free_frame(VtAreaData& area, u32 length, VtFrame& found) {
  const VtChain& chain = area.header.free_frames;
  VtFrame frame;
  for (u32 prev = NULL_FRAME, at = chain.foFirst; at != NULL_FRAME; at = frame.header.next) {
    if (!vt_read_frame_header(area, at, frame)) return false;
    if (frame.header.type != kVtFrameFree || frame.header.prev != prev) {
      return mapi_fail(kMapiBadFile);
    }
    if (frame.header.frame_length >= length) {
      found = frame;
      return vt_check_link(area, chain, at, frame.header.next);
    }
    prev = at;
  }
  return true;
}

bool fill(VtMsgHandle& msg, const VtFrame& frame, const Content& content) {
  return write_content(msg, frame, content) && vt_write_frame_header(msg.base(), frame);
}

/// Makes the frame at the end of the data, and fills it. A full disk leaves the file as it was.
bool vt_extend_data(VtMsgHandle& msg, VtFrame& frame, const Content& content) {
  VtAreaData& area = msg.base();
  frame.offset = area.header.end_of_data;
  frame.header.frame_length = frame.header.msg_length;
  const i64 old_length = area.data_file.seek_end();
  if (frame.offset < area.header.length || frame.offset > old_length ||
      area.header.frame_header_size < sizeof(VtFrameHeader)) {
    return mapi_fail(kMapiBadFile);
  }
  const i64 end = area.header_offset(frame) + frame.header.frame_length;
  if (end > kVtLargestOffset) return mapi_fail(kMapiWriteError);
  if (!vt_write_data(area, end - 1, bytes_of(u8{0})) || !fill(msg, frame, content)) {
    file_set_length(area.data_file.handle(), old_length);
    return false;
  }
  area.header.end_of_data = static_cast<u32>(end);
  return true;
}

/// Whether a replacement may be written over the message that it replaces. Under a caller's lock
/// the index on disk names the old frame until the lock ends, and the next writer would take what
/// a death left there for the old message: the old one stays whole until the new one is.
bool may_overwrite(const VtAreaData& area, const VtFrame& old) {
  return old.offset != NULL_FRAME && area.area_locks == 0;
}

/// Without SHARE nobody puts right what a writer that died leaves, and the next one must not make a
/// frame over one that is linked: the end of data goes to disk before the frame is linked.
bool settle_end_of_data(VtAreaData& area) {
  if (mapi_params.share_loaded) return true;
  const VtBaseHeader header = vt_mem_to_header(area);
  return vt_header_on_disk(area, header) || vt_write_base_header(area, header);
}

/// Fills the frame of the message that is being replaced with its replacement. Should a write fail
/// on the way, the old message is written back, so that dropping the replacement can give it back.
bool overwrite(VtMsgHandle& msg, const VtFrame& frame, const VtFrame& old, const Content& content) {
  VtAreaData& area = msg.base();
  HookString before(old.header.msg_length, '\0');
  if (!vt_read_data(area, area.header_offset(old), bytes_of(before))) return false;
  if (fill(msg, frame, content)) return true;
  const MapiError error = mapi_error;
  vt_write_data(area, area.header_offset(old), bytes_of(std::string_view(before)));
  return mapi_fail(error);
}

/// Puts the message into the first free frame that fits, else the one that it replaces, else a new
/// one. Until that has worked, no chain is touched.
bool vt_get_frame(VtMsgHandle& msg, VtFrame& frame, const VtFrame& old, const Content& content) {
  VtAreaData& area = msg.base();
  VtFrame free;
  if (!vt_find_free_frame(area, frame.header.msg_length, free)) return false;
  const bool is_free = free.offset != NULL_FRAME;
  const VtFrame& room = is_free || !may_overwrite(area, old) ? free : old;
  if (room.offset == NULL_FRAME || room.header.frame_length < frame.header.msg_length) {
    return vt_extend_data(msg, frame, content);
  }
  frame.offset = room.offset;
  frame.header.frame_length = room.header.frame_length;
  if (!is_free) return overwrite(msg, frame, old, content);
  const auto unlink = [&] { return vt_unlink_frame(area, area.header.free_frames, free.header); };
  // Without SHARE the frame leaves the free chain first, which must never hold a message.
  if (!mapi_params.share_loaded) {
    return unlink() && settle_end_of_data(area) && fill(msg, frame, content);
  }
  return fill(msg, frame, content) && unlink();
}

/// Where the message goes in the chain, and the frame that it replaces there, if any.
bool find_place(VtMsgHandle& msg, VtPlace& place, VtFrame& old) {
  VtAreaData& area = msg.base();
  if (msg.record.frame == NULL_FRAME) return vt_find_place(area, msg.number, msg.record.uid, place);
  if (!vt_read_frame_header(area, msg.record.frame, old)) return false;
  if (old.header.type != kVtFrameBeingReplaced) return mapi_fail(kMapiBadFile);
  place = {old.header.prev, old.header.next};
  return vt_check_linked(area, area.header.messages, old) && vt_check_free_chain(area);
}

/// The first write of a created message.
bool vt_write_begin(VtMsgHandle& msg, const Content& content) {
  VtAreaData& area = msg.base();
  if (content.msg_length > kVtLargestOffset) return mapi_fail(kMapiWriteError);
  VtPlace place;
  VtFrame old;
  if (!find_place(msg, place, old)) return false;
  VtFrame frame{.header = {.next = place.next,
                           .prev = place.prev,
                           .msg_length = static_cast<u32>(content.msg_length),
                           .ctrl_length = static_cast<u32>(content.ctrl.size()),
                           .type = kVtFrameMessage}};
  if (!vt_get_frame(msg, frame, old, content) || !settle_end_of_data(area) ||
      !vt_link_frame(area, area.header.messages, frame)) {
    return false;
  }
  msg.frame = frame;
  msg.written = true;
  return vt_write_index(msg, *content.header) &&
         (old.offset == NULL_FRAME || old.offset == frame.offset || vt_free_frame(area, old));
}

bool write(VtMsgHandle& msg, const Content& content) {
  VtIndexRecord record;
  if (!vt_find_record(msg, record)) return false;
  if (msg.mode == MsgMode::kCreate && !msg.written) {
    if (record.frame == NULL_FRAME || record.frame == msg.record.frame) {
      return vt_write_begin(msg, content);
    }
    // A first write that failed halfway, and was finished when the base was put right.
    if (!vt_read_msg_frame(msg.base(), record.frame, msg.frame)) return false;
    msg.written = true;
  }
  if (!write_in_place(msg, record, content)) return false;
  msg.written = true;
  return content.header == nullptr || vt_write_index(msg, *content.header);
}

bool write_exclusively(VtMsgHandle& msg, const Content& content) {
  return vt_exclusively(msg.base(), [&] { return write(msg, content); });
}

/// Whether a created message is still to be written for the first time, and must wait for the rest
/// of its text.
bool must_wait(const VtMsgHandle& msg, std::string_view text, u32 total_length) {
  if (msg.mode != MsgMode::kCreate || msg.written) return false;
  return msg.pending.begun || text.size() < total_length;
}

/// Takes in what one call brings of a created message; once its text is whole, writes it.
bool gather(VtMsgHandle& msg, bool append, const MsgHeader* header, std::string_view text,
            u32 total_length, std::string_view ctrl) {
  VtMsgHandle::Pending& pending = msg.pending;
  if (!pending.begun) {
    pending = {
        .begun = true, .header = *header, .ctrl = HookString(ctrl), .text_length = total_length};
  } else if (header != nullptr) {
    pending.header = *header;
  }
  const std::size_t start = append ? pending.text.size() : 0;
  text = text.substr(0, pending.text_length - std::min<std::size_t>(start, pending.text_length));
  if (pending.text.size() < start + text.size()) pending.text.resize(start + text.size());
  std::ranges::copy(text, pending.text.begin() + static_cast<std::ptrdiff_t>(start));
  return pending.text.size() < pending.text_length || vt_write_pending(msg);
}

}  // namespace

bool vt_write_pending(VtMsgHandle& msg) {
  VtMsgHandle::Pending& pending = msg.pending;
  if (!pending.begun) return true;
  const u32 written = static_cast<u32>(pending.text.size());
  // What was never written reads as zeros, and never as a deleted message that had the frame.
  return mapi_allocating(
      [&] {
        VtMsgHandle::Pending whole = std::exchange(pending, {});
        whole.text.resize(whole.text_length);
        const Content content{&whole.header, whole.ctrl, whole.text, false,
                              sizeof(MsgHeader) + whole.ctrl.size() + whole.text_length};
        if (write_exclusively(msg, content)) {
          msg.text_written = written;
          return true;
        }
        // A message that did not get its frame, as when the lock was refused, waits on, so that
        // the call can be made again, and the close tries once more. One that got it is on disk
        // whole, and what a failure left of the rest is for the base to put right.
        if (!msg.written) {
          whole.text.resize(written);
          pending = std::move(whole);
        }
        return false;
      },
      false);
}

int vt_write_msg(MsgHandle* handle, bool append, const MsgHeader* header, std::string_view text,
                 u32 total_length, std::string_view ctrl) {
  VtMsgHandle* msg = vt_check_write_mode(handle);
  if (msg == nullptr) return -1;
  if (!msg->written && !msg->pending.begun && header == nullptr) {
    return mapi_fail(kMapiBadArgument, -1);
  }
  if (static_cast<i32>(total_length) < 0) total_length = 0;
  if (must_wait(*msg, text, total_length)) {
    return mapi_status(mapi_allocating(
        [&] { return gather(*msg, append, header, text, total_length, ctrl); }, false));
  }
  const Content content{header, ctrl, text, append, sizeof(MsgHeader) + ctrl.size() + total_length};
  return mapi_status(write_exclusively(*msg, content));
}

}  // namespace velmora
