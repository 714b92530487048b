/*
 * Routes the message-base interface to one of two drivers. The type word picks the driver when an
 * area is opened; later calls go through the table of operations in the area's handle. Handles are
 * first looked up among the drivers' open ones, so a stale handle gives error 1 instead of being
 * read. The owning classes rest on that check, both when closed explicitly and when destroyed.
 */
#include "msgbase/mapi.h"

#include "msgbase/api_sdm.h"
#include "msgbase/driver.h"
#include "msgbase/vt_area.h"
#include "support/system.h"

namespace velmora {

MapiError mapi_error = kMapiOk;
MapiParams mapi_params;

namespace {

void install_hooks(const MapiHooks& hooks) {
  const auto install = [&](auto MapiHooks::*hook) {
    // A null hook leaves the one in force. Allocating and freeing hooks have to match, since a
    // block goes back through whichever `free` is installed by then.
    if (hooks.*hook != nullptr) mapi_hooks.*hook = hooks.*hook;
  };
  install(&MapiHooks::alloc);
  install(&MapiHooks::free);
  install(&MapiHooks::realloc);
  install(&MapiHooks::far_alloc);
  install(&MapiHooks::far_free);
  install(&MapiHooks::far_realloc);
}

bool is_vortel(u16 type) { return (type & kMapiTypeVortel) != 0; }

bool is_open(const AreaHandle* area) {
  // The address lookup must come first: `id` is read only once the pointer is known to be a live
  // record. Null matches no record.
  return (mapi_find_handle(vt_open_areas(), area) != nullptr ||
          mapi_find_handle(sdm_open_areas(), area) != nullptr) &&
         area->id == kAreaHandleId;
}

bool is_open(const MsgHandle* msg) {
  return (mapi_find_msg(vt_open_areas(), msg) != nullptr ||
          mapi_find_msg(sdm_open_areas(), msg) != nullptr) &&
         msg->id == kMsgHandleId;
}

bool close_handle(AreaHandle* area) {
  return mapi_check_area(area) == 0 && area->ops->close_area(area) == 0;
}

bool close_handle(MsgHandle* msg) {
  return mapi_check_msg(msg) == 0 && msg->area->ops->close_msg(msg) == 0;
}

/// An owner keeps a handle that has refused to close.
template <class Owner>
bool close_owned(Owner& owner) {
  const bool closed = close_handle(owner.get());
  // Once the driver has dropped the record, the owner must forget the address: a later handle
  // could be given the same one, and this owner would then close it.
  if (!is_open(owner.get())) static_cast<void>(owner.release());
  return closed;
}

/// An owner often goes because something failed, and that reason must outlast it.
template <class Handle>
void close_quietly(Handle* handle) {
  const MapiError earlier_error = mapi_error;
  close_handle(handle);
  mapi_error = earlier_error;
}

}  // namespace

int mapi_open(MapiParams& params) {
  // Filled in before the copy, so that both the caller's structure and `mapi_params` have it.
  params.share_loaded = sys_share_loaded();
  mapi_params = params;
  if (params.version >= 1) install_hooks(params.hooks);
  return 0;
}

int mapi_close() {
  vt_close_all_areas();
  return 0;
}

AreaHandle* mapi_open_area(std::string_view name, AreaMode mode, u16 type) {
  return is_vortel(type) ? vt_open_area(name, mode, type) : sdm_open_area(name, mode, type);
}

bool mapi_area_exists(std::string_view name, u16 type) {
  return is_vortel(type) ? vt_area_exists(name) : sdm_area_exists(name);
}

int mapi_check_area(const AreaHandle* area) {
  return is_open(area) ? 0 : mapi_fail(kMapiBadHandle, 1);
}

int mapi_check_msg(const MsgHandle* msg) { return is_open(msg) ? 0 : mapi_fail(kMapiBadHandle, 1); }

void OpenArea::Closer::operator()(AreaHandle* area) const { close_quietly(area); }

bool OpenArea::close() { return close_owned(handle_); }

u32 OpenArea::number_to_uid(u32 number) const {
  return mapi_check_area(get()) == 0 ? get()->ops->number_to_uid(get(), number) : 0;
}

OpenMsg::OpenMsg(const OpenArea& area, MsgMode mode, u32 number) {
  // If the area is not open, the message stays null with error 1, and later calls on it fail their
  // own check.
  if (mapi_check_area(area.get()) == 0) {
    handle_.reset(area->ops->open_msg(area.get(), mode, number));
  }
}

void OpenMsg::Closer::operator()(MsgHandle* msg) const { close_quietly(msg); }

bool OpenMsg::close() { return close_owned(handle_); }

// With empty spans only the header is read. Success then gives a count of 0 text bytes, so the
// result has to be compared with `kMapiFailed`.
bool OpenMsg::read_header(MsgHeader& header) const {
  return mapi_check_msg(get()) == 0 &&
         get()->area->ops->read_msg(get(), &header, 0, {}, {}) != kMapiFailed;
}

}  // namespace velmora
