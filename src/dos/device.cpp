#include "dos/device.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "dos/resolve.h"

namespace velmora::dos {
namespace {

Result<DeviceDescriptors> open_null(Access access) {
  const int descriptor = ::open("/dev/null", device_open_flags(access) | O_CLOEXEC);
  if (descriptor < 0) return last_host_error();
  return DeviceDescriptors{descriptor};
}

/// The console, on descriptors of its own, so that closing it leaves the program's streams open.
Result<DeviceDescriptors> open_console(Access access) {
  const auto borrow = [](int descriptor) { return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0); };
  DeviceDescriptors console{borrow(reads(access) ? STDIN_FILENO : STDOUT_FILENO)};
  if (console.descriptor < 0) return last_host_error();
  if (reads(access) && writes(access)) {
    console.output = borrow(STDOUT_FILENO);
    if (console.output < 0) {
      const Error error = last_host_error();
      ::close(console.descriptor);
      return error;
    }
  }
  return console;
}

}  // namespace

int device_open_flags(Access access) {
  if (!writes(access)) return O_RDONLY;
  return reads(access) ? O_RDWR : O_WRONLY;
}

/// DOS answers for a device in any directory that exists, and creates no file for it. A missing
/// directory is "path not found": "\Vel\NUL" is how a batch file asks whether \Vel is there.
Result<DeviceDescriptors> open_device(std::string_view name, Device device, Access access) {
  const Result<Place> directory = resolve(std::string(name.substr(0, leaf_start(name))) + '.');
  if (!directory) return directory.error();
  if (!directory->is_directory()) return kPathNotFound;
  switch (device) {
    case Device::kNull: return open_null(access);
    case Device::kConsole: return open_console(access);
    default: return kGeneralFailure;  // as when a device's driver fails the open
  }
}

}  // namespace velmora::dos
