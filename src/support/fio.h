// The share-aware file layer, through which every file of the suite is opened. A failure is -1,
// with the DOS error code (dos::Error) in `errno`. Most code holds its handle in a `File`.
#pragma once

#include <string_view>

#include "dos/error.h"
#include "support/record.h"

namespace velmora {

// Open flags.
inline constexpr unsigned kOpenReadOnly = 0x0000;
inline constexpr unsigned kOpenWriteOnly = 0x0001;
inline constexpr unsigned kOpenReadWrite = 0x0002;
inline constexpr unsigned kOpenAppend = 0x0010;  ///< start at the end
inline constexpr unsigned kOpenCreate = 0x0020;  ///< make the file if it is missing
inline constexpr unsigned kOpenTruncate = 0x0040;
inline constexpr unsigned kOpenNoInherit = 0x0080;  ///< always so on this host
inline constexpr unsigned kOpenText = 0x0100;
inline constexpr unsigned kOpenBinary = 0x0200;     ///< matters only to a stream
inline constexpr unsigned kOpenExclusive = 0x0400;  ///< with create: fail if the file exists

// Share modes. Any other value counts as compatibility.
inline constexpr unsigned kShareCompatibility = 0x00;
inline constexpr unsigned kShareDenyReadWrite = 0x10;
inline constexpr unsigned kShareDenyWrite = 0x20;
inline constexpr unsigned kShareDenyRead = 0x30;
inline constexpr unsigned kShareDenyNone = 0x40;

// Permissions of a new file.
inline constexpr unsigned kPermitWrite = 0x080;
inline constexpr unsigned kPermitReadWrite = 0x180;

// Seek origins. Any other value counts from the start.
inline constexpr int kSeekStart = 0;
inline constexpr int kSeekCurrent = 1;
inline constexpr int kSeekEnd = 2;

/// What a stream needs to know of its handle. All false for a handle that is not open.
struct HandleMode {
  bool readable = false;
  bool writable = false;
  bool append = false;
  bool binary = false;
  bool device = false;
};

/// While set, a file that has just been created keeps the handle that DOS made for it
/// (compatibility mode, reading and writing) instead of taking the mode asked for.
extern bool dosio_no_share_reopen;

/// A handle. An open that fails has not changed an existing file.
int dosio_sopen(std::string_view name, unsigned flags, unsigned share,
                unsigned permission = kPermitReadWrite);
/// `dosio_sopen`, denying nothing.
int dosio_open(std::string_view name, unsigned flags, unsigned permission = kPermitReadWrite);
/// The count of bytes read; 0 at the end of the file.
i64 dosio_read(int handle, MutableBytes buffer);
/// The count of bytes written. Beware: writing no bytes sets the file's length to the position.
i64 dosio_write(int handle, ConstBytes bytes);
/// The new position.
i64 dosio_lseek(int handle, i64 offset, int origin);
i64 dosio_tell(int handle);
/// 0 or -1; leaves `errno` alone.
int dosio_close(int handle);
/// A new handle for the same open file.
int dosio_dup(int handle);
/// Makes `new_handle` refer to the handle's file, closing what it referred to; 0 or -1.
int dosio_dup2(int handle, int new_handle);
HandleMode dosio_mode(int handle);

// The entry points. Files made through them are never read-only, whatever the permission given.

inline int fio_sopen(std::string_view name, unsigned flags, unsigned share,
                     unsigned /*permission*/ = 0) {
  return dosio_sopen(name, flags, share);
}
inline int fio_open(std::string_view name, unsigned flags, unsigned /*permission*/ = 0) {
  return dosio_open(name, flags);
}
inline i64 fio_read(int handle, MutableBytes buffer) { return dosio_read(handle, buffer); }
inline i64 fio_write(int handle, ConstBytes bytes) { return dosio_write(handle, bytes); }
inline i64 fio_lseek(int handle, i64 offset, int origin) {
  return dosio_lseek(handle, offset, origin);
}
inline i64 fio_tell(int handle) { return dosio_tell(handle); }
inline int fio_close(int handle) { return dosio_close(handle); }
inline int fio_dup(int handle) { return dosio_dup(handle); }
inline int fio_dup2(int handle, int new_handle) { return dosio_dup2(handle, new_handle); }

/// A DOS service's outcome in this layer's terms: 0, or -1 with the code in `errno`.
int fio_status(dos::Error error);

}  // namespace velmora
