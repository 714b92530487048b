#include "dos/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "dos/device.h"
#include "dos/listing.h"
#include "dos/name.h"
#include "dos/resolve.h"
#include "dos/share.h"

namespace velmora::dos {
namespace {

constexpr std::size_t kFirstHandle = 5;  // DOS keeps those below for the standard devices
constexpr int kLastHandle = std::numeric_limits<std::int16_t>::max();
constexpr std::int64_t kLargestFile = std::numeric_limits<std::uint32_t>::max();
constexpr mode_t kWritableMode = 0666;
constexpr mode_t kReadOnlyMode = 0444;

/// One open of a file, common to a handle and its duplicates. The position is kept here, so a seek
/// costs no system call.
struct OpenFile {
  int descriptor = -1;
  /// Where writes go when that is not the descriptor: the console reads standard input and writes
  /// standard output.
  int output = -1;
  Access access = Access::kNone;  ///< the descriptors themselves may allow more
  bool device = false;
  std::int64_t position = 0;
  std::vector<Region> locks;

  int written_descriptor() const { return output >= 0 ? output : descriptor; }
};

/// Indexed by handle; the first few are never given out. It grows at the first open and not
/// before, since a failure to allocate can be reported only once the program runs.
std::vector<std::shared_ptr<OpenFile>> handles;
bool share_is_loaded = true;

OpenFile* file_of(int handle) {
  const auto index = static_cast<std::size_t>(handle);
  return index < handles.size() ? handles[index].get() : nullptr;
}

int add_handle(std::shared_ptr<OpenFile> file) {
  if (handles.size() < kFirstHandle) handles.resize(kFirstHandle);
  auto slot = std::find(handles.begin() + kFirstHandle, handles.end(), nullptr);
  if (slot == handles.end()) slot = handles.emplace(slot);
  *slot = std::move(file);
  return static_cast<int>(slot - handles.begin());
}

/// Gives a file that has just been opened its handle. Should memory run out, its descriptors are
/// closed before the failure goes on, so that no deny mode outlives it.
int add_new_handle(const OpenFile& file) {
  try {
    return add_handle(std::make_shared<OpenFile>(file));
  } catch (const std::bad_alloc&) {
    ::close(file.descriptor);
    if (file.output >= 0) ::close(file.output);
    throw;
  }
}

bool is_shared(const OpenFile& file) { return share_is_loaded && !file.device; }

/// Gives a new descriptor a handle, or closes it when another handle's mode forbids this one.
Result<int> adopt(int descriptor, bool device, OpenMode mode) {
  if (descriptor < 0) return last_host_error();
  const OpenFile file{.descriptor = descriptor, .access = mode.access, .device = device};
  if (is_shared(file) && !claim_mode(descriptor, mode)) {
    ::close(descriptor);
    return kSharingViolation;
  }
  return add_new_handle(file);
}

int host_access(Access access, bool device) {
  if (device) return device_open_flags(access);
  // A file is opened for reading too, which the host wants for the locks that announce the mode.
  return writes(access) ? O_RDWR : O_RDONLY;
}

Result<int> open_existing(const Place& place, OpenMode mode) {
  if (!place.status) return kFileNotFound;
  if (place.is_directory() || (writes(mode.access) && is_read_only(*place.status))) {
    return kAccessDenied;
  }
  const bool device = !S_ISREG(place.status->st_mode);
  const int flags = host_access(mode.access, device) | O_CLOEXEC | O_NOCTTY;
  return adopt(::open(place.path().c_str(), flags), device, mode);
}

Result<int> create(const Place& place, const Creation& creation) {
  if (!can_be_made(place.leaf)) return kPathNotFound;
  const std::string path = place.path();
  const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                                creation.read_only ? kReadOnlyMode : kWritableMode);
  if (descriptor >= 0) note_own_change(place.directory);
  try {
    return adopt(descriptor, false, creation.mode);
  } catch (const std::bad_alloc&) {
    // A file that no handle can be had for is not left behind.
    ::unlink(path.c_str());
    throw;
  }
}

/// Repeats a host transfer until it is complete, reaches the end or fails. `step` gets the count of
/// bytes done so far.
template <class Step>
Result<std::size_t> transfer(OpenFile& file, std::size_t size, Step step) {
  if (is_shared(file) &&
      locked_by_another(file.descriptor, {file.position, static_cast<std::int64_t>(size)})) {
    return kLockViolation;
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count = step(done);
    if (count < 0 && errno == EINTR) continue;
    if (count == 0 || (count < 0 && done > 0 && last_host_error() == kDiskFull)) break;
    if (count < 0) return last_host_error();
    done += static_cast<std::size_t>(count);
    file.position += count;
  }
  return done;
}

/// As much of a transfer as fits below the largest size of a DOS file.
std::size_t within_reach(const OpenFile& file, std::size_t size) {
  return std::min(size, static_cast<std::size_t>(kLargestFile - file.position));
}

Result<struct stat> status_of(int handle) {
  const OpenFile* file = file_of(handle);
  if (file == nullptr) return kInvalidHandle;
  struct stat status {};
  if (::fstat(file->descriptor, &status) != 0) return last_host_error();
  return status;
}

/// Makes the file end at the position, unless that cuts off or adds a byte that another has locked.
Error set_length(int handle, const OpenFile& file) {
  const Result<struct stat> status = status_of(handle);
  if (!status) return status.error();
  const std::int64_t length = std::min<std::int64_t>(status->st_size, kLargestFile);
  const Region changed{std::min(length, file.position), std::abs(length - file.position)};
  if (is_shared(file) && locked_by_another(file.descriptor, changed)) return kLockViolation;
  return ::ftruncate(file.descriptor, file.position) == 0 ? kOk : last_host_error();
}

}  // namespace

Result<int> open(std::string_view name, OpenMode mode, std::optional<Creation> creation) {
  if (const Device device = device_named(name); device != Device::kNone) {
    const Result<DeviceDescriptors> opened = open_device(name, device, mode.access);
    if (!opened) return opened.error();
    return add_new_handle({.descriptor = opened->descriptor,
                           .output = opened->output,
                           .access = mode.access,
                           .device = true});
  }
  // Whoever reads what a search has found, tens of thousands of messages, is spared a second look.
  if (const std::string path = writes(mode.access) || creation ? "" : listed_file(name);
      !path.empty()) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor >= 0) return adopt(descriptor, false, mode);
  }

  const Result<Place> place = resolve(name);
  if (!place) return place.error();
  if (!creation) return open_existing(*place, mode);
  if (place->status) return creation->exclusive ? kFileExists : open_existing(*place, mode);

  const Result<int> created = create(*place, *creation);
  const bool another_was_quicker = created.error() == kFileExists && !creation->exclusive;
  return another_was_quicker ? open(name, mode) : created;
}

Error close(int handle) {
  if (file_of(handle) == nullptr) return kInvalidHandle;
  const std::shared_ptr<OpenFile> file = std::move(handles[static_cast<std::size_t>(handle)]);
  if (file.use_count() > 1) return kOk;
  const bool output_closed = file->output < 0 || ::close(file->output) == 0;
  return ::close(file->descriptor) == 0 && output_closed ? kOk : last_host_error();
}

Result<std::size_t> read(int handle, std::span<std::byte> buffer) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return kInvalidHandle;
  if (!reads(file->access)) return kAccessDenied;
  buffer = buffer.first(within_reach(*file, buffer.size()));
  return transfer(*file, buffer.size(), [&](std::size_t done) {
    const std::span<std::byte> rest = buffer.subspan(done);
    return file->device ? ::read(file->descriptor, rest.data(), rest.size())
                        : ::pread(file->descriptor, rest.data(), rest.size(), file->position);
  });
}

Result<std::size_t> write(int handle, std::span<const std::byte> bytes) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return kInvalidHandle;
  if (!writes(file->access)) return kAccessDenied;
  if (bytes.empty() && !file->device) {
    if (const Error error = set_length(handle, *file); error != kOk) return error;
  }
  // In a log that takes both, what a device is given belongs after what the program said so far.
  if (file->device) std::fflush(stdout);
  bytes = bytes.first(within_reach(*file, bytes.size()));
  return transfer(*file, bytes.size(), [&](std::size_t done) {
    const std::span<const std::byte> rest = bytes.subspan(done);
    return file->device ? ::write(file->written_descriptor(), rest.data(), rest.size())
                        : ::pwrite(file->descriptor, rest.data(), rest.size(), file->position);
  });
}

Result<std::uint32_t> seek(int handle, std::int64_t offset, Origin origin) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return kInvalidHandle;
  std::int64_t base = origin == Origin::kCurrent ? file->position : 0;
  if (origin == Origin::kEnd) {
    const Result<struct stat> status = status_of(handle);
    if (!status) return status.error();
    base = status->st_size;
  }
  if (offset < -base || offset > kLargestFile - base) return kSeekError;
  file->position = base + offset;
  return static_cast<std::uint32_t>(file->position);
}

Error commit(int handle) {
  const OpenFile* file = file_of(handle);
  if (file == nullptr) return kInvalidHandle;
  return file->device || ::fsync(file->descriptor) == 0 ? kOk : last_host_error();
}

Result<int> duplicate(int handle) {
  if (file_of(handle) == nullptr) return kInvalidHandle;
  return add_handle(handles[static_cast<std::size_t>(handle)]);
}

Error force_duplicate(int handle, int new_handle) {
  if (file_of(handle) == nullptr || new_handle < 0 || new_handle > kLastHandle) {
    return kInvalidHandle;
  }
  if (new_handle == handle) return kOk;
  close(new_handle);
  const auto slot = static_cast<std::size_t>(new_handle);
  handles.resize(std::max(handles.size(), slot + 1));
  handles[slot] = handles[static_cast<std::size_t>(handle)];
  return kOk;
}

Error lock(int handle, std::uint32_t offset, std::uint32_t length) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return kInvalidHandle;
  if (!is_shared(*file)) return kInvalidFunction;
  // The host would merge a handle's overlapping locks; DOS refuses the second.
  const Region region{offset, length};
  const auto overlaps = [&](const Region& held) { return held.overlaps(region); };
  if (std::ranges::any_of(file->locks, overlaps)) return kLockViolation;
  // Recorded first: running out of memory must not leave a lock that no unlock can find.
  file->locks.push_back(region);
  if (lock_region(file->descriptor, region)) return kOk;
  file->locks.pop_back();
  return kLockViolation;
}

Error unlock(int handle, std::uint32_t offset, std::uint32_t length) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return kInvalidHandle;
  if (!is_shared(*file)) return kInvalidFunction;
  const Region region{offset, length};
  const bool held = std::erase(file->locks, region) != 0;
  return held && unlock_region(file->descriptor, region) ? kOk : kLockViolation;
}

Result<std::time_t> get_file_time(int handle) {
  const Result<struct stat> status = status_of(handle);
  if (!status) return status.error();
  return status->st_mtime;
}

Error set_file_time(int handle, std::time_t written) {
  const OpenFile* file = file_of(handle);
  if (file == nullptr) return kInvalidHandle;
  const std::array<timespec, 2> accessed_and_written{{{0, UTIME_OMIT}, {written, 0}}};
  return ::futimens(file->descriptor, accessed_and_written.data()) == 0 ? kOk : last_host_error();
}

bool is_device(int handle) {
  const OpenFile* file = file_of(handle);
  return file != nullptr && file->device;
}

bool share_loaded() { return share_is_loaded; }

void set_share_loaded(bool loaded) { share_is_loaded = loaded; }

}  // namespace velmora::dos
