/*
 * Opens a message in three steps: the special numbers are resolved against the current message,
 * the file is opened or made, and the handle is filled in. Creation rests on the exclusive flag,
 * by which just one process can make a given file, and it enters the number in the area's list.
 * The current message moves only after an open has succeeded. Closing gives up the file and then
 * the handle.
 */
#include "msgbase/sdm_msg.h"

#include <cerrno>

#include "msgbase/sdm_hwm.h"
#include "msgbase/sdm_list.h"

namespace velmora {
namespace {

constexpr unsigned kMakeFlags = kOpenReadWrite | kOpenCreate | kOpenExclusive;

unsigned flags_of(MsgMode mode) {
  if (mode == MsgMode::kRead) return kOpenReadOnly;
  return mode == MsgMode::kWrite ? kOpenWriteOnly : kOpenReadWrite;
}

/// None, when there is no message before or after the current one.
std::optional<u32> resolve_number(const SdmAreaData& area, u32 number) {
  u32 found = 0;
  switch (number) {
    case kMsgCurrent: return area.current;
    case kMsgNext: found = sdm_find(area, area.current + 1, UidMatch::kNext); break;
    case kMsgPrevious:
      // Without this test, 0 - 1 would wrap round to the largest u32, and the search would find
      // the last message.
      if (area.current != 0) found = sdm_find(area, area.current - 1, UidMatch::kPrior);
      break;
    // `kMsgNew` passes through here unchanged, for `create` to recognise.
    default: return number;
  }
  return found != 0 ? std::optional(found) : std::nullopt;
}

/// The reason for a failure is the DOS code.
dos::Error open_file(SdmAreaData& area, SdmMsgHandle& msg, u32 number, unsigned flags) {
  const HookString name = sdm_file_name(area, number);
  // The flag is global, so it is set for this one open and cleared at once.
  dosio_no_share_reopen = true;
  msg.file = File(name, flags | kOpenBinary | kOpenNoInherit);
  dosio_no_share_reopen = false;
  msg.number = static_cast<u16>(number);
  return msg.file ? dos::kOk : static_cast<dos::Error>(errno);
}

dos::Error make_file(SdmAreaData& area, SdmMsgHandle& msg, u32 number) {
  // Room comes first: if memory runs out, it does so before a file exists that the list could not
  // take up.
  sdm_make_room(area);
  return open_file(area, msg, number, kMakeFlags);
}

bool create_new(SdmAreaData& area, SdmMsgHandle& msg) {
  // A locked area's list is taken as current, so a clash there goes straight to the next number.
  // Otherwise the first clash causes one scan, and later ones count upwards. With 41 as the
  // highest, 42 is tried; if it exists, the scan may find 45 and the next try is 46.
  bool up_to_date = area.locked;
  for (u32 number = sdm_next_number(area); number <= kSdmLastNumber;) {
    if (make_file(area, msg, number) != dos::kFileExists) break;
    // Another process has added messages. Even a new scan misses those that are not yet written.
    if (std::exchange(up_to_date, true)) {
      ++number;
    } else if (sdm_scan(area)) {
      number = sdm_next_number(area);
    } else {
      return false;
    }
  }
  return msg.file || mapi_fail_file(errno, kMapiBadFile);
}

/// An existing file keeps its message until the first write.
bool create_numbered(SdmAreaData& area, SdmMsgHandle& msg, u32 number) {
  if (number > kSdmLastNumber) return mapi_fail(kMapiBadArgument);
  dos::Error error = make_file(area, msg, number);
  // A stale handle reads as empty, and the old text is cut off by the first write. Until then,
  // closing the handle leaves the old message whole.
  msg.stale = error == dos::kFileExists;
  if (msg.stale) error = open_file(area, msg, number, kOpenReadWrite);
  return error == dos::kOk || mapi_fail_file(error, kMapiBadFile);
}

bool create(SdmAreaData& area, SdmMsgHandle& msg, u32 number) {
  msg.creating = true;
  if (!(number == kMsgNew ? create_new(area, msg) : create_numbered(area, msg, number))) {
    return false;
  }
  sdm_list(area, msg.number);
  return true;
}

bool open_existing(SdmAreaData& area, SdmMsgHandle& msg, u32 number, MsgMode mode) {
  // The list decides, not the disk: a file that is not listed is not found, and neither is number
  // 0, which is "current" before any message has been opened.
  if (sdm_find(area, number, UidMatch::kExact) == 0) return mapi_fail(kMapiNotFound);
  const dos::Error error = open_file(area, msg, number, flags_of(mode));
  return error == dos::kOk || mapi_fail_file(error, kMapiNotFound);
}

}  // namespace

MsgHandle* sdm_open_msg(AreaHandle* handle, MsgMode mode, u32 number) {
  SdmAreaData* area = sdm_area_of(handle);
  if (area == nullptr) return nullptr;
  const std::optional<u32> resolved = resolve_number(*area, number);
  if (!resolved) return mapi_fail<MsgHandle*>(kMapiNotFound);
  return mapi_open_handle(area->open_msgs, [&](SdmMsgHandle& msg) {
    msg.area = area;
    const bool opened = mode == MsgMode::kCreate ? create(*area, msg, *resolved)
                                                 : open_existing(*area, msg, *resolved, mode);
    if (opened) area->current = msg.number;
    return opened && mapi_succeed();
  });
}

int sdm_close_msg(MsgHandle* handle) {
  SdmMsgHandle* msg = sdm_msg_of(handle);
  if (msg == nullptr) return -1;
  // The area is fetched before the release, after which `msg` must not be used. A failed close
  // counts only if something was written.
  auto& area = static_cast<SdmAreaData&>(*msg->area);
  const bool intact = msg->file.close() || !msg->written;
  mapi_release_handle(area.open_msgs, *msg);
  return mapi_status(intact ? mapi_succeed() : mapi_fail(kMapiWriteError));
}

u32 sdm_next_number(const SdmAreaData& area) {
  // An empty echo area starts at 2, which leaves 1 to the mark; any other empty area starts at 1.
  return std::max(area.highest, area.echo ? kSdmMarkNumber : 0) + 1;
}

}  // namespace velmora
