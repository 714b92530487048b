#include "msgbase/api_sdm.h"

#include "dos/name.h"
#include "msgbase/sdm_hwm.h"
#include "msgbase/sdm_list.h"
#include "msgbase/sdm_msg.h"
#include "msgbase/sdm_text.h"
#include "support/files.h"

namespace velmora {
namespace {

int sdm_close_area(AreaHandle* handle) {
  SdmAreaData* area = sdm_area_of(handle);
  if (area == nullptr) return -1;
  const bool stored = sdm_store_hwm(*area);
  if (!area->open_msgs.empty()) return mapi_fail(kMapiStillOpen, -1);
  mapi_release_handle(sdm_open_areas(), *area);
  return mapi_status(stored && mapi_succeed());
}

bool kill(SdmAreaData& area, u32 number) {
  if (sdm_find(area, number, UidMatch::kExact) == 0 ||
      file_remove(sdm_file_name(area, number)) != 0) {
    return mapi_fail(kMapiNotFound);
  }
  sdm_unlist(area, static_cast<u16>(number));
  if (sdm_get_hwm(&area) == number) sdm_set_hwm(&area, number - 1);
  return mapi_succeed();
}

int sdm_kill_msg(AreaHandle* handle, u32 number) {
  SdmAreaData* area = sdm_area_of(handle);
  return mapi_status(area != nullptr && mapi_allocating([&] { return kill(*area, number); }));
}

/// Keeps no other process out. It only marks a batch, during which the directory is not scanned.
int sdm_lock(AreaHandle* handle) {
  SdmAreaData* area = sdm_area_of(handle);
  if (area == nullptr) return -1;
  ++area->area_locks;
  area->locked = true;
  return mapi_status(mapi_succeed());
}

int sdm_unlock(AreaHandle* handle) {
  SdmAreaData* area = sdm_area_of(handle);
  if (area == nullptr) return -1;
  if (area->locked) area->locked = --area->area_locks > 0;
  return mapi_status(mapi_succeed());
}

u32 sdm_number_to_uid(AreaHandle* handle, u32 number) {
  return sdm_area_of(handle) != nullptr && mapi_succeed() ? number : kMapiFailed;
}

u32 sdm_uid_to_number(AreaHandle* handle, u32 uid, UidMatch match) {
  const SdmAreaData* area = sdm_area_of(handle);
  if (area == nullptr) return kMapiFailed;
  const u32 number = sdm_find(*area, uid, match);
  mapi_error = number != 0 ? kMapiOk : kMapiNotFound;
  return number;
}

u32 sdm_next_uid(AreaHandle* handle) {
  const SdmAreaData* area = sdm_area_of(handle);
  if (area == nullptr) return 0;
  return area->locked ? sdm_next_number(*area) : mapi_fail<u32>(kMapiNotLocked);
}

constexpr AreaOps kBareSdmOps = {
    .close_area = sdm_close_area,
    .open_msg = sdm_open_msg,
    .close_msg = sdm_close_msg,
    .read_msg = sdm_read_msg,
    .write_msg = sdm_write_msg,
    .kill_msg = sdm_kill_msg,
    .lock_area = sdm_lock,
    .unlock_area = sdm_unlock,
    .set_pos = sdm_set_pos,
    .get_pos = sdm_get_pos,
    .number_to_uid = sdm_number_to_uid,
    .uid_to_number = sdm_uid_to_number,
    .get_hwm = sdm_get_hwm,
    .set_hwm = sdm_set_hwm,
    .text_len = sdm_text_len,
    .ctrl_len = sdm_ctrl_len,
    .next_uid = sdm_next_uid,
};
constexpr AreaOps kSdmOps = mapi_guarded_ops<kBareSdmOps>();

}  // namespace

AreaHandle* sdm_open_area(std::string_view name, AreaMode mode, u16 type) {
  return mapi_open_handle(sdm_open_areas(), [&](SdmAreaData& area) {
    mapi_init_area(area, type, kSdmOps);
    area.high_water = kSdmMarkUnknown;
    area.directory = name;
    if (name.empty() || !dos::is_separator(name.back())) area.directory += '\\';
    if (!dir_exists(name) && (mode == AreaMode::kOpen || dir_make(name) != 0)) {
      return mapi_fail(kMapiNotFound);
    }
    return sdm_scan(area) && mapi_succeed();
  });
}

bool sdm_area_exists(std::string_view name) {
  return mapi_allocating([&] { return mapi_succeed() && dir_exists(name); });
}

}  // namespace velmora
