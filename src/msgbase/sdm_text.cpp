#include "msgbase/sdm_text.h"

#include "msgbase/sdm_header.h"
#include "support/files.h"
#include "support/strings.h"

namespace velmora {
namespace {

constexpr u32 kTextStart = sizeof(SdmStoredHeader);

/// What one read brings: the header and, nearly always, all the kludge lines. The header is read
/// into its place, since a whole area of them is read at a time.
struct FileStart {
  SdmStoredHeader header;
  std::array<char, 512> text;

  std::span<char> chars() {
    const MutableBytes bytes = bytes_of(*this);
    return {reinterpret_cast<char*>(bytes.data()), bytes.size()};
  }
};

/// A body this long cannot be the beginning of an "AREA:" line that the read cut short.
constexpr std::size_t kSureBody = 5;

/// The part of the buffer that the file filled from the offset on.
std::optional<std::string_view> read_some(SdmMsgHandle& msg, i64 offset, std::span<char> buffer) {
  if (msg.stale) return std::string_view();
  const i64 count = msg.file.seek(offset) ? fio_read(msg.file.handle(), bytes_of(buffer)) : -1;
  if (count < 0) return mapi_fail<std::optional<std::string_view>>(kMapiBadFile);
  return std::string_view(buffer.data(), static_cast<std::size_t>(count));
}

/// Finds the kludge lines, given the start of the file as it was read into a buffer of `room`
/// bytes. Reads more as long as they may go on.
bool extract_kludges(SdmMsgHandle& msg, std::string_view start, std::size_t room) {
  for (HookString larger;;) {
    const std::string_view text = start.substr(std::min<std::size_t>(kTextStart, start.size()));
    std::string_view body = text;
    std::optional<CtrlInfo> ctrl = mapi_text_to_ctrl(body);
    if (!ctrl) return false;
    if (start.size() < room || body.size() >= kSureBody) {
      msg.kludges = {*ctrl, std::move(*ctrl), static_cast<u32>(text.size() - body.size()),
                     !text.empty()};
      if (!text.empty()) msg.lead_settled = true;
      return true;
    }
    larger.resize(room *= 2);
    const std::optional<std::string_view> more = read_some(msg, 0, larger);
    if (!more) return false;
    start = *more;
  }
}

void deliver_header(SdmKludges& kludges, const SdmStoredHeader& stored, MsgHeader& header) {
  sdm_from_stored(stored, header, mapi_params.default_zone);
  mapi_blank_ctrl_chars(header.from.raw());
  mapi_blank_ctrl_chars(header.to.raw());
  mapi_blank_ctrl_chars(header.subject.raw());
  kludges.shown = kludges.stored;
  mapi_apply_addr_kludges(kludges.shown, header.origin, header.destination);
}

/// Makes sure that the kludges are known, and reads the header if there is a place for it.
bool read_start(SdmMsgHandle& msg, MsgHeader* header = nullptr) {
  if (msg.kludges && header == nullptr) return true;
  return mapi_allocating([&] {
    FileStart buffer;
    const std::optional<std::string_view> start = read_some(msg, 0, buffer.chars());
    if (!start) return false;
    if (header != nullptr && start->size() < kTextStart) return mapi_fail(kMapiBadFile);
    if (!msg.kludges && !extract_kludges(msg, *start, sizeof(buffer))) return false;
    if (header != nullptr) deliver_header(*msg.kludges, buffer.header, *header);
    return true;
  });
}

i64 body_start(const SdmKludges& kludges) { return i64{kTextStart} + kludges.line_bytes; }

bool put_at(SdmMsgHandle& msg, i64 offset, std::string_view text) {
  return msg.file.seek(offset) ? sdm_put_text(msg, text) : mapi_fail(kMapiWriteError);
}

/// The message that is being replaced lasts until now.
bool begin_writing(SdmMsgHandle& msg) {
  if (msg.stale && file_set_length(msg.file.handle(), 0) != 0) return mapi_fail(kMapiWriteError);
  msg.stale = false;
  msg.kludges.reset();
  return true;
}

/// Address lines go where the text begins: a new message gets them with its first write, and a text
/// that is written anew unless its first line is settled.
bool may_add_addr_kludges(const SdmMsgHandle& msg, bool append, bool brings_text) {
  return !append && (msg.is_unwritten() || (brings_text && !msg.lead_settled));
}

bool write_header(SdmMsgHandle& msg, const MsgHeader& header, bool with_addr_kludges,
                  std::string_view ctrl) {
  SdmStoredHeader stored;
  sdm_to_stored(header, stored);
  if (!put_at(msg, 0, text_of(bytes_of(stored)))) return false;
  if (!with_addr_kludges) return true;
  bool written = true;
  const auto put_line = [&](std::string_view line) {
    written = written && sdm_put_text(msg, line);
  };
  const u32 length = sdm_write_addr_kludges(header, put_line, ctrl);
  if (written) msg.addr_kludge_bytes = length;
  if (written && length > 0) msg.lead_settled = true;
  return written;
}

bool write_text(SdmMsgHandle& msg, bool append, std::string_view ctrl_lines,
                std::string_view text) {
  msg.written = true;
  const i64 ctrl_start = i64{kTextStart} + msg.addr_kludge_bytes;
  if (!put_at(msg, ctrl_start, ctrl_lines)) return false;
  if (!ctrl_lines.empty()) msg.ctrl_line_bytes = static_cast<u32>(ctrl_lines.size());

  const i64 end = append ? msg.file.seek_end() : 0;
  if (end < 0) return mapi_fail(kMapiWriteError);
  return put_at(msg, std::max(end, ctrl_start + msg.ctrl_line_bytes), text);
}

}  // namespace

u32 sdm_read_msg(MsgHandle* handle, MsgHeader* header, u32 offset, std::span<char> text,
                 std::span<char> ctrl) {
  SdmMsgHandle* msg = sdm_msg_of(handle);
  if (msg == nullptr || !read_start(*msg, header)) return kMapiFailed;
  if (!ctrl.empty()) str_copy_bounded(ctrl, msg->kludges->shown);
  u32 length = 0;
  if (!text.empty()) {
    const auto piece = read_some(*msg, body_start(*msg->kludges) + offset, text);
    if (!piece) return kMapiFailed;
    length = static_cast<u32>(piece->size());
    msg->position = offset + length;
  }
  mapi_succeed();
  return length;
}

int sdm_write_msg(MsgHandle* handle, bool append, const MsgHeader* header, std::string_view text,
                  u32 /*total_length*/, std::string_view ctrl) {
  SdmMsgHandle* msg = sdm_msg_of(handle);
  if (msg == nullptr) return -1;
  return mapi_status(mapi_allocating([&] {
    const std::optional<HookString> ctrl_lines = mapi_ctrl_to_text(ctrl);
    if (!ctrl_lines) return false;
    const bool with_addr_kludges =
        may_add_addr_kludges(*msg, append, !text.empty() || !ctrl_lines->empty());
    return begin_writing(*msg) &&
           (header == nullptr || write_header(*msg, *header, with_addr_kludges, ctrl)) &&
           write_text(*msg, append, *ctrl_lines, text) && mapi_succeed();
  }));
}

bool sdm_put_text(SdmMsgHandle& msg, std::string_view text) {
  return msg.file.write_all(bytes_of(text)) || mapi_fail(kMapiWriteError);
}

int sdm_set_pos(MsgHandle* handle, u32 position) {
  SdmMsgHandle* msg = sdm_msg_of(handle);
  if (msg != nullptr) msg->position = position;
  return mapi_status(msg != nullptr && mapi_succeed());
}

u32 sdm_get_pos(MsgHandle* handle) {
  const SdmMsgHandle* msg = sdm_msg_of(handle);
  return msg != nullptr && mapi_succeed() ? msg->position : kMapiFailed;
}

u32 sdm_text_len(MsgHandle* handle) {
  SdmMsgHandle* msg = sdm_msg_of(handle);
  if (msg == nullptr) return kMapiFailed;
  if (!read_start(*msg) || msg->creating) return 0;
  return static_cast<u32>(std::max<i64>(msg->file.seek_end() - body_start(*msg->kludges), 0));
}

u32 sdm_ctrl_len(MsgHandle* handle) {
  SdmMsgHandle* msg = sdm_msg_of(handle);
  if (msg == nullptr) return kMapiFailed;
  if (!read_start(*msg)) return 0;
  return msg->kludges->has_text ? static_cast<u32>(msg->kludges->stored.size()) + 1 : kMapiFailed;
}

}  // namespace velmora
