// What the two drivers have in common: how they fail, and how they keep their open handles.
// Private to this folder.
#pragma once

#include <algorithm>
#include <new>
#include <type_traits>

#include "dos/error.h"
#include "msgbase/mapi.h"

namespace velmora {

/// Records the reason, and gives the caller's result for a failure: false, 0, null or none.
template <class Result = bool>
Result mapi_fail(MapiError error, Result result = {}) {
  mapi_error = error;
  return result;
}

/// A file or a directory that the layer could not give, for the DOS code: error 3 when memory ran
/// out, and the caller's reason for anything else.
inline bool mapi_fail_file(int dos_code, MapiError otherwise) {
  return mapi_fail(dos_code == dos::kOutOfMemory ? kMapiNoMemory : otherwise);
}

/// Clears the reason, and gives true.
inline bool mapi_succeed() {
  mapi_error = kMapiOk;
  return true;
}

inline int mapi_status(bool succeeded) { return succeeded ? 0 : -1; }

/// The result of the work; or, when memory runs out, error 3 and the given one.
template <class Work, class Result = std::invoke_result_t<Work>>
Result mapi_allocating(Work work, Result out_of_memory = {}) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return mapi_fail(kMapiNoMemory, out_of_memory);
  }
}

/// An operation of a driver's table. Running out of memory gives error 3 and the operation's result
/// for a failure: no exception leaves the interface.
template <auto operation, auto failure, class... Args>
auto mapi_guarded(Args... args) {
  using Result = std::invoke_result_t<decltype(operation), Args...>;
  return mapi_allocating([&] { return operation(args...); }, static_cast<Result>(failure));
}

/// A driver's table, every operation guarded.
template <const AreaOps& ops>
constexpr AreaOps mapi_guarded_ops() {
  return {
      .close_area = mapi_guarded<ops.close_area, -1>,
      .open_msg = mapi_guarded<ops.open_msg, nullptr>,
      .close_msg = mapi_guarded<ops.close_msg, -1>,
      .read_msg = mapi_guarded<ops.read_msg, kMapiFailed>,
      .write_msg = mapi_guarded<ops.write_msg, -1>,
      .kill_msg = mapi_guarded<ops.kill_msg, -1>,
      .lock_area = mapi_guarded<ops.lock_area, -1>,
      .unlock_area = mapi_guarded<ops.unlock_area, -1>,
      .set_pos = mapi_guarded<ops.set_pos, -1>,
      .get_pos = mapi_guarded<ops.get_pos, kMapiFailed>,
      .number_to_uid = mapi_guarded<ops.number_to_uid, 0>,
      .uid_to_number = mapi_guarded<ops.uid_to_number, 0>,
      .get_hwm = mapi_guarded<ops.get_hwm, kMapiFailed>,
      .set_hwm = mapi_guarded<ops.set_hwm, -1>,
      .text_len = mapi_guarded<ops.text_len, kMapiFailed>,
      .ctrl_len = mapi_guarded<ops.ctrl_len, kMapiFailed>,
      .next_uid = mapi_guarded<ops.next_uid, 0>,
  };
}

/// The driver's record for a handle, or null. Only addresses are compared: the handle may be stale.
template <class Record, class Handle>
Record* mapi_find_handle(HookList<Record>& open, const Handle* handle) {
  const auto found = std::ranges::find_if(open, [&](Record& record) { return &record == handle; });
  return found != open.end() ? &*found : nullptr;
}

/// The same for a message of any of the areas.
template <class Area>
auto* mapi_find_msg(HookList<Area>& open_areas, const MsgHandle* handle) {
  typename decltype(Area::open_msgs)::pointer msg = nullptr;
  for (auto area = open_areas.begin(); area != open_areas.end() && msg == nullptr; ++area) {
    msg = mapi_find_handle(area->open_msgs, handle);
  }
  return msg;
}

/// Passes on what one of those found, with error 1 when that is nothing.
template <class Record>
Record* mapi_checked(Record* record) {
  return record != nullptr ? record : mapi_fail<Record*>(kMapiBadHandle);
}

/// Adds a record to the list, and keeps it there only if `open` succeeds on it.
template <class Record, class Open>
Record* mapi_open_handle(HookList<Record>& list, Open open) {
  return mapi_allocating([&]() -> Record* {
    HookList<Record> fresh(1);
    if (!open(fresh.front())) return nullptr;
    list.splice(list.begin(), fresh);
    return &list.front();
  });
}

template <class Record>
void mapi_release_handle(HookList<Record>& list, Record& record) {
  record.id = 0;
  list.remove_if([&](const Record& other) { return &other == &record; });
}

inline void mapi_init_area(AreaHandle& area, u16 type, const AreaOps& ops) {
  area.type = static_cast<u16>(type & ~kMapiTypeEcho);
  area.echo = (type & kMapiTypeEcho) != 0;
  area.ops = &ops;
}

}  // namespace velmora
