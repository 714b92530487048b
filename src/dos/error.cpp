/*
 * Turns the host's errno into a DOS code, several host errors sharing one, with a general failure
 * for any value not listed.
 */
#include "dos/error.h"

#include <cerrno>

namespace velmora::dos {

// Call it before any other host call, such as a close, can overwrite errno.
Error last_host_error() {
  switch (errno) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOMEM: return kOutOfMemory;
    case EXDEV: return kNotSameDevice;
    case EROFS: return kWriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EEXIST: return kFileExists;
    default: return kGeneralFailure;
  }
}

}  // namespace velmora::dos
