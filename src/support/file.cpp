#include "support/file.h"

#include <cerrno>

#include "dos/file.h"

namespace velmora {
namespace {

constexpr std::size_t kReadChunk = 65536;

/// True for a complete transfer. One that fell short without an error gets the given code.
bool is_whole(i64 count, ConstBytes bytes, dos::Error if_short) {
  if (count == std::ssize(bytes)) return true;
  if (count >= 0) errno = if_short;
  return false;
}

}  // namespace

File& File::operator=(File&& other) noexcept {
  const int handle = std::exchange(other.handle_, -1);
  close();
  handle_ = handle;
  return *this;
}

bool File::close() { return handle_ >= 0 && fio_close(std::exchange(handle_, -1)) == 0; }

bool File::read_exact(MutableBytes buffer) {
  return is_whole(fio_read(handle_, buffer), buffer, dos::kOk);
}

bool File::write_all(ConstBytes bytes) {
  return bytes.empty() || is_whole(fio_write(handle_, bytes), bytes, dos::kDiskFull);
}

bool File::seek(i64 offset) { return fio_lseek(handle_, offset, kSeekStart) >= 0; }

bool File::read_at(i64 offset, MutableBytes buffer) { return seek(offset) && read_exact(buffer); }

bool File::write_at(i64 offset, ConstBytes bytes) { return seek(offset) && write_all(bytes); }

std::optional<std::string> File::read_rest() {
  std::string content;
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    const i64 count = fio_read(handle_, bytes_of(chunk));
    if (count < 0) return std::nullopt;
    if (count == 0) return content;
    content.append(chunk, 0, static_cast<std::size_t>(count));
  }
}

i64 File::seek_end() { return fio_lseek(handle_, 0, kSeekEnd); }

bool File::commit() { return fio_status(dos::commit(handle_)) == 0; }

bool File::lock(u32 offset, u32 length) {
  return fio_status(dos::lock(handle_, offset, length)) == 0;
}

bool File::unlock(u32 offset, u32 length) {
  return fio_status(dos::unlock(handle_, offset, length)) == 0;
}

}  // namespace velmora
