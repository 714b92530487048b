#include "support/fio.h"

#include <cerrno>
#include <new>
#include <unordered_map>

#include "dos/directory.h"
#include "dos/file.h"

namespace velmora {

bool dosio_no_share_reopen = false;

namespace {

std::unordered_map<int, HandleMode> handle_modes;

/// The value, or -1 with the code in `errno`.
template <class Number, class T>
Number value_of(const dos::Result<T>& result) {
  return result ? static_cast<Number>(*result) : fio_status(result.error());
}

dos::Access access_of(unsigned flags) {
  if ((flags & kOpenReadWrite) != 0) return dos::Access::kReadWrite;
  return (flags & kOpenWriteOnly) != 0 ? dos::Access::kWrite : dos::Access::kRead;
}

dos::Access denial_of(unsigned share) {
  switch (share) {
    case kShareDenyReadWrite: return dos::Access::kReadWrite;
    case kShareDenyWrite: return dos::Access::kWrite;
    case kShareDenyRead: return dos::Access::kRead;
    default: return dos::Access::kNone;
  }
}

std::optional<dos::Creation> creation_of(unsigned flags, unsigned share, unsigned permission) {
  if ((flags & kOpenCreate) == 0) return std::nullopt;
  dos::Creation creation{.read_only = (permission & kPermitWrite) == 0,
                         .exclusive = (flags & kOpenExclusive) != 0};
  // DOS makes a file in compatibility mode, for reading and writing. Any other share mode replaces
  // that with what was asked for.
  const bool compatibility = share != kShareDenyNone && denial_of(share) == dos::Access::kNone;
  if (!compatibility && !dosio_no_share_reopen) {
    creation.mode = {access_of(flags), denial_of(share)};
  }
  return creation;
}

/// Empties a file that has just been opened, or moves to its end, as the flags ask.
dos::Error set_out(int handle, unsigned flags) {
  if ((flags & kOpenTruncate) != 0) return dos::write(handle, {}).error();
  return (flags & kOpenAppend) != 0 ? dos::seek(handle, 0, dos::Origin::kEnd).error() : dos::kOk;
}

}  // namespace

int fio_status(dos::Error error) {
  if (error == dos::kOk) return 0;
  errno = error;
  return -1;
}

int dosio_sopen(std::string_view name, unsigned flags, unsigned share, unsigned permission) {
  const dos::Result<int> handle =
      dos::open(name, {access_of(flags), denial_of(share)}, creation_of(flags, share, permission));
  if (!handle) return fio_status(handle.error());
  if (const dos::Error error = set_out(*handle, flags); error != dos::kOk) {
    dos::close(*handle);
    return fio_status(error);
  }
  try {
    handle_modes[*handle] = {.readable = dos::reads(access_of(flags)),
                             .writable = dos::writes(access_of(flags)),
                             .append = (flags & kOpenAppend) != 0,
                             .binary = (flags & kOpenBinary) != 0,
                             .device = dos::is_device(*handle)};
  } catch (const std::bad_alloc&) {
    // Else the file would stay open, out of everyone's reach, until the program ends; and one that
    // was made for this open alone would stay behind.
    dos::close(*handle);
    if ((flags & kOpenCreate) != 0 && (flags & kOpenExclusive) != 0) dos::remove_file(name);
    throw;
  }
  return *handle;
}

int dosio_open(std::string_view name, unsigned flags, unsigned permission) {
  return dosio_sopen(name, flags, kShareDenyNone, permission);
}

i64 dosio_read(int handle, MutableBytes buffer) { return value_of<i64>(dos::read(handle, buffer)); }

i64 dosio_write(int handle, ConstBytes bytes) { return value_of<i64>(dos::write(handle, bytes)); }

i64 dosio_lseek(int handle, i64 offset, int origin) {
  dos::Origin from = dos::Origin::kStart;
  if (origin == kSeekCurrent) from = dos::Origin::kCurrent;
  if (origin == kSeekEnd) from = dos::Origin::kEnd;
  return value_of<i64>(dos::seek(handle, offset, from));
}

i64 dosio_tell(int handle) { return dosio_lseek(handle, 0, kSeekCurrent); }

int dosio_close(int handle) {
  const int earlier_error = errno;
  const dos::Error error = dos::close(handle);
  handle_modes.erase(handle);
  errno = earlier_error;
  return error == dos::kOk ? 0 : -1;
}

int dosio_dup(int handle) {
  const int copy = value_of<int>(dos::duplicate(handle));
  if (copy >= 0) handle_modes[copy] = dosio_mode(handle);
  return copy;
}

int dosio_dup2(int handle, int new_handle) {
  const int status = fio_status(dos::force_duplicate(handle, new_handle));
  if (status == 0) handle_modes[new_handle] = dosio_mode(handle);
  return status;
}

HandleMode dosio_mode(int handle) {
  const auto entry = handle_modes.find(handle);
  return entry != handle_modes.end() ? entry->second : HandleMode{};
}

}  // namespace velmora
