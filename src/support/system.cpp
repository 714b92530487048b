/*
 * Wraps the dos layer, the fio transfers and two standard algorithms, and keeps no state of its
 * own. Both far transfers pass through one template that hides their effect on errno.
 */
#include "support/system.h"

#include <cerrno>
#include <cstring>

#include "dos/clock.h"
#include "dos/file.h"
#include "dos/process.h"
#include "support/fio.h"

namespace velmora {
namespace {

constexpr int kLeastHandleLimit = 101;
constexpr int kMillisecondsPerTick = 10;

template <class Bytes>
i64 keeping_errno(i64 (*transfer)(int, Bytes), int handle, Bytes bytes) {
  // Saved before the transfer and put back after it, so a failure shows only in the returned
  // count.
  const int earlier_error = errno;
  const i64 count = transfer(handle, bytes);
  errno = earlier_error;
  return count;
}

}  // namespace

bool sys_share_loaded() { return dos::share_loaded(); }

int sys_raise_handles(int wanted) {
  return dos::raise_handle_limit(std::max(wanted, kLeastHandleLimit));
}

i64 sys_read_far(int handle, MutableBytes buffer) {
  return keeping_errno(fio_read, handle, buffer);
}

i64 sys_write_far(int handle, ConstBytes bytes) { return keeping_errno(fio_write, handle, bytes); }

void sys_far_move(MutableBytes destination, ConstBytes source) {
  const std::size_t count = std::min(destination.size(), source.size());
  // An empty view may have a null data pointer, which memmove must not get even for zero bytes.
  if (count != 0) std::memmove(destination.data(), source.data(), count);
}

void sys_delay_ms(int milliseconds) {
  dos::sleep_for(std::chrono::milliseconds(milliseconds - milliseconds % kMillisecondsPerTick));
}

void sort_words(std::span<i16> words) { std::ranges::sort(words); }

}  // namespace velmora
