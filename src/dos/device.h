// The devices that DOS answers for in every directory, before it looks for a file: which names
// they have, and how one is opened on the host. Private to this folder.
#pragma once

#include <cstdint>
#include <string_view>

#include "dos/ascii.h"
#include "dos/error.h"
#include "dos/file.h"
#include "dos/name.h"

namespace velmora::dos {

enum class Device : std::uint8_t {
  kNone,     ///< an ordinary name
  kNull,     ///< NUL: takes every write, and reads as empty
  kConsole,  ///< CON: standard input and standard output
  kAbsent,   ///< PRN, AUX, COM1 to COM4, LPT1 to LPT3: nothing on this machine answers
};

/// The device that a name stands for. Only the last component counts, and the extension does not:
/// "C:\Vel\Nul.Bbs" is NUL, and "console" is a name. One colon may follow the device's name, as
/// batch files write it: "NUL:" is NUL, and so is "NUL:.BBS", which a program makes of it when it
/// adds its extension. Asks the host nothing.
constexpr Device device_named(std::string_view name) {
  const std::string_view leaf = name.substr(leaf_start(name));
  std::string_view stem = leaf.substr(0, leaf.find('.'));
  if (stem.ends_with(':')) stem.remove_suffix(1);
  constexpr struct {
    std::string_view name;
    Device device;
  } kDevices[] = {
      {"nul", Device::kNull},    {"con", Device::kConsole}, {"prn", Device::kAbsent},
      {"aux", Device::kAbsent},  {"com1", Device::kAbsent}, {"com2", Device::kAbsent},
      {"com3", Device::kAbsent}, {"com4", Device::kAbsent}, {"lpt1", Device::kAbsent},
      {"lpt2", Device::kAbsent}, {"lpt3", Device::kAbsent},
  };
  if (stem.size() != 3 && stem.size() != 4) return Device::kNone;  // most names end here
  for (const auto& known : kDevices) {
    if (equals_nocase(stem, known.name)) return known.device;
  }
  return Device::kNone;
}

/// The host's access flags for opening a device, or a pipe or terminal that the host names: just
/// what is asked, since a pipe may be open for writing alone.
int device_open_flags(Access access);

/// The host descriptors of an open device. The caller owns them.
struct DeviceDescriptors {
  int descriptor = -1;
  /// Where writes go when that is not the descriptor: the console reads standard input and writes
  /// standard output.
  int output = -1;
};

/// Opens the device that a name stands for, for the access asked. NUL and CON open; the others
/// are a "general failure", as a device that does not answer is to DOS.
Result<DeviceDescriptors> open_device(std::string_view name, Device device, Access access);

}  // namespace velmora::dos
