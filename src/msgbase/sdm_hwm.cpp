/*
 * Keeps an area's high-water mark in memory and, between sessions, in the reply field of message
 * 1, which is known as the mark by its sender name. The first query loads it, a set changes memory
 * alone, and the store writes it out through the ordinary open, write and close calls. Those calls
 * also touch the area's current message and the global error, so the helpers put these back where
 * a caller would be misled.
 */
#include "msgbase/sdm_hwm.h"

#include "msgbase/sdm_list.h"
#include "msgbase/sdm_msg.h"
#include "msgbase/sdm_text.h"
#include "support/files.h"

namespace velmora {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kMarkName = "-=|\xffVortelMail\xff|=-";
// The `sv` suffix counts the closing NUL as text; a view made from a plain literal would end
// before it.
constexpr std::string_view kMarkText =
    "NOECHO\r\rPlease ignore.  This message is only used by the VortelMail system to store\r"
    "the high water mark for each conference area.\r"
    "\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\0"sv;

MsgHeader mark_header(u32 mark) {
  const DosStamp now = date_now_stamp();
  MsgHeader header{.attributes = kMsgAttrPrivate | kMsgAttrRead | kMsgAttrSent | kMsgAttrLocal,
                   .origin = {.zone = mapi_params.default_zone},
                   .destination = {.zone = mapi_params.default_zone},
                   .date_written = now,
                   .date_arrived = now,
                   .reply_to = mark};
  header.from = header.to = kMarkName;
  header.subject = "High wadda' mark";
  return header;
}

/// Opens the mark's message without making it the current one.
MsgHandle* open_mark(SdmAreaData& area, MsgMode mode) {
  const u32 current = area.current;
  MsgHandle* msg = sdm_open_msg(&area, mode, kSdmMarkNumber);
  area.current = current;
  return msg;
}

/// The header of message 1, blank if it is unreadable; none if it cannot be opened.
std::optional<MsgHeader> read_first_header(SdmAreaData& area) {
  const MapiError earlier_error = mapi_error;
  MsgHandle* msg = open_mark(area, MsgMode::kRead);
  if (msg == nullptr) return std::nullopt;
  MsgHeader header;
  if (sdm_read_msg(msg, &header, 0, {}, {}) == kMapiFailed) header = {};
  sdm_close_msg(msg);
  // A failed read means "no mark here", so its code must not reach the caller. A failed open
  // returns earlier and leaves its code in place.
  mapi_error = earlier_error;
  return header;
}

bool is_mark(const MsgHeader& header) { return header.from.view() == kMarkName; }

bool may_write_mark(SdmAreaData& area) {
  if (area.echo) return true;
  // Outside an echo area, number 1 may be a user's message. It is overwritten only if it already
  // is the mark; if it cannot be opened, a file of that name still forbids writing.
  const std::optional<MsgHeader> header = read_first_header(area);
  if (header) return is_mark(*header);
  return mapi_allocating([&] { return !file_exists(sdm_file_name(area, kSdmMarkNumber)); });
}

}  // namespace

u32 sdm_get_hwm(AreaHandle* handle) {
  SdmAreaData* area = sdm_area_of(handle);
  if (area == nullptr) return kMapiFailed;
  if (area->high_water == kSdmMarkUnknown) {
    const std::optional<MsgHeader> header = read_first_header(*area);
    if (!header) return 0;
    // A real message in the mark's place is remembered as 0. After a failed open the value stays
    // unknown, so the next call tries again.
    area->high_water = is_mark(*header) ? header->reply_to.value() : 0;
  }
  return area->high_water;
}

int sdm_set_hwm(AreaHandle* handle, u32 number) {
  SdmAreaData* area = sdm_area_of(handle);
  if (area == nullptr) return -1;
  // Before the first read the old value is `kSdmMarkUnknown`, so setting 5 counts as a change even
  // if the file already says 5.
  if (std::exchange(area->high_water, number) != number) area->mark_changed = true;
  return 0;
}

bool sdm_store_hwm(SdmAreaData& area) {
  if (!area.mark_changed || !may_write_mark(area)) return true;
  MsgHandle* msg = open_mark(area, MsgMode::kCreate);
  if (msg == nullptr) return mapi_error != kMapiNoMemory;
  const MsgHeader header = mark_header(area.high_water);
  const bool written = sdm_write_msg(msg, false, &header, kMarkText, 0, {}) == 0;
  // Closing sets the error anew, so the write's code is saved first and restored if only the write
  // failed.
  const MapiError write_error = mapi_error;
  return sdm_close_msg(msg) == 0 && (written || mapi_fail(write_error));
}

}  // namespace velmora
