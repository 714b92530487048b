/*
 * Copies the parts of an open message that the caller asks for, in the order header, control data,
 * text, and stops at the first failure. The frame in the handle gives the lengths.
 */
#include "msgbase/vt_read.h"

#include "msgbase/vt_help.h"
#include "msgbase/vt_msg.h"

namespace velmora {
namespace {

std::span<char> at_most(std::span<char> buffer, u32 length) {
  return buffer.first(std::min<std::size_t>(buffer.size(), length));
}

bool vt_read_header(VtMsgHandle& msg, MsgHeader& header) {
  VtAreaData& area = msg.base();
  if (!vt_read_data(area, area.header_offset(msg.frame), bytes_of(header))) return false;
  // A UID kept in the message is the base's own, so the caller gets neither it nor its flag.
  if ((header.attributes & kMsgAttrHasUid) != 0) {
    header.attributes &= ~kMsgAttrHasUid;
    header.uid = 0;
  }
  return true;
}

bool vt_read_ctrl(VtMsgHandle& msg, std::span<char> buffer) {
  VtAreaData& area = msg.base();
  const std::span<char> ctrl = at_most(buffer, msg.frame.header.ctrl_length);
  // The terminator replaces the last byte read: 10 bytes of room hold 9 characters of a longer
  // text. After a failure or with no control data it goes first, so the buffer must not be empty.
  const bool read = vt_read_data(area, area.ctrl_offset(msg.frame), bytes_of(ctrl));
  (read && !ctrl.empty() ? ctrl.back() : buffer.front()) = '\0';
  return read;
}

u32 vt_read_text(VtMsgHandle& msg, u32 offset, std::span<char> buffer) {
  VtAreaData& area = msg.base();
  // With 100 bytes of text, offset 90 and room for 50, this reads 10 and leaves the position at
  // 100; offset 200 reads 0.
  msg.position = std::min(offset, msg.frame.text_length());
  const std::span<char> text = at_most(buffer, msg.frame.text_length() - msg.position);
  if (!vt_read_data(area, area.text_offset(msg.frame) + msg.position, bytes_of(text))) {
    return kMapiFailed;
  }
  const auto length = static_cast<u32>(text.size());
  msg.position += length;
  return length;
}

}  // namespace

u32 vt_read_msg(MsgHandle* handle, MsgHeader* header, u32 offset, std::span<char> text,
                std::span<char> ctrl) {
  VtMsgHandle* msg = vt_check_read_mode(handle);
  if (msg == nullptr) return kMapiFailed;
  if (header != nullptr && !vt_read_header(*msg, *header)) return kMapiFailed;
  if (!ctrl.empty() && !vt_read_ctrl(*msg, ctrl)) return kMapiFailed;
  return text.empty() ? 0 : vt_read_text(*msg, offset, text);
}

}  // namespace velmora
