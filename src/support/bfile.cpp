/*
 * Keeps one window of the file in memory, starting at `file_offset`, and serves reads, writes and
 * seeks from it while they stay inside. `current` never passes `end`, and the bytes below `end`
 * are the file's contents as the caller sees them. Changes form one dirty range, which
 * `move_window` writes out before the window goes elsewhere and `bfile_close` writes at the end.
 */
#include "support/bfile.h"

#include <cerrno>
#include <new>

#include "support/strings.h"

namespace velmora {
namespace {

constexpr u16 kMagic = 0x8152;
constexpr std::size_t kLargestBuffer = 32766;
constexpr std::size_t kSubstituteBuffer = 16384;

struct Translation {
  unsigned from;
  unsigned to;
};

constexpr Translation kOpenFlags[] = {
    {kBFileAppend, kOpenAppend},
    {kBFileCreate, kOpenCreate},
    {kBFileTruncate, kOpenTruncate},
    {kBFileExclusive, kOpenExclusive},
};

constexpr Translation kShareModes[] = {
    {kBFileCompatibility, kShareCompatibility}, {kBFileDenyNone, kShareDenyNone},
    {kBFileDenyReadWrite, kShareDenyReadWrite}, {kBFileDenyWrite, kShareDenyWrite},
    {kBFileDenyRead, kShareDenyRead},
};

unsigned open_flags_of(unsigned mode) {
  unsigned flags = kOpenBinary;
  if ((mode & kBFileWrite) != 0) {
    flags |= (mode & kBFileRead) != 0 ? kOpenReadWrite : kOpenWriteOnly;
  }
  for (const Translation& flag : kOpenFlags) {
    if ((mode & flag.from) != 0) flags |= flag.to;
  }
  return flags;
}

unsigned share_mode_of(unsigned share) {
  // A share value of 0x06 gives deny-read-write, which stands before deny-write in the table.
  for (const Translation& mode : kShareModes) {
    if ((share & mode.from) != 0) return mode.to;
  }
  return kShareDenyNone;
}

bool allows(const BFile& file, BFileMode access) {
  // `magic` is set only between a successful open and the close, so a closed file is refused here
  // whatever its mode.
  const bool allowed = file.magic == kMagic && (file.mode & access) != 0;
  if (!allowed) errno = kBFileNoAccess;
  return allowed;
}

bool is_dirty(const BFile& file) { return file.dirty_start != file.dirty_end; }

void mark_changed(BFile& file, std::size_t start, std::size_t end) {
  // One range has to cover every change: with bytes 0 to 4 dirty, a write to 10 to 12 makes it 0
  // to 12. The bytes between lie below `end`, so they go back with the values they have in the
  // file.
  const bool widen = is_dirty(file);
  file.dirty_start = widen ? std::min(file.dirty_start, start) : start;
  file.dirty_end = widen ? std::max(file.dirty_end, end) : end;
}

bool flush(BFile& file) {
  if (!is_dirty(file)) return true;
  const ConstBytes changed =
      ConstBytes(file.buffer).subspan(file.dirty_start, file.dirty_end - file.dirty_start);
  // On failure the range stays dirty, so a later flush tries the same bytes again.
  if (!file.file.write_at(file.file_offset + static_cast<i64>(file.dirty_start), changed)) {
    return false;
  }
  file.dirty_start = file.dirty_end = 0;
  return true;
}

/// Starts an empty window at the offset. If the changed bytes cannot be written, the window stays
/// where they belong.
bool move_window(BFile& file, i64 offset) {
  if (!flush(file)) return false;
  file.file_offset = offset;
  file.current = file.end = 0;
  return true;
}

/// Reads on from the end of an exhausted window; false when that brings nothing.
bool fill(BFile& file) {
  // The raw read below starts at the handle's own position, which need not be where the window
  // ends; hence the seek.
  if (!move_window(file, bfile_tell(file)) || !file.file.seek(file.file_offset)) return false;
  // A read error counts as zero bytes, so callers see it as the end of the file.
  file.end = static_cast<std::size_t>(std::max<i64>(fio_read(bfile_fd(file), file.buffer), 0));
  return file.end != 0;
}

}  // namespace

BFile::~BFile() { bfile_close(*this); }

std::unique_ptr<BFile> bfile_open(std::string_view name, unsigned mode, unsigned share,
                                  std::size_t buffer_size) {
  std::unique_ptr<BFile> file;
  try {
    file = std::make_unique<BFile>();
    // At least one byte, since `bfile_write` would loop without progress on an empty buffer. The
    // memory is taken before the file is opened, so that a shortage cannot leave a file newly
    // created or truncated.
    file->buffer.resize(buffer_size > kLargestBuffer ? kSubstituteBuffer
                                                     : std::max<std::size_t>(buffer_size, 1));
  } catch (const std::bad_alloc&) {
    errno = kBFileNoMemory;
    return nullptr;
  }
  file->file = File(dosio_sopen(name, open_flags_of(mode), share_mode_of(share)));
  if (!file->file) return nullptr;
  file->magic = kMagic;
  file->mode = mode;
  file->file_offset = fio_tell(bfile_fd(*file));
  return file;
}

int bfile_close(BFile& file) {
  if (file.magic != kMagic) return -1;
  const bool flushed = flush(file);
  // Cleared so that a second close, such as the one from the destructor, returns at once.
  file.magic = 0;
  file.current = file.end = file.dirty_start = file.dirty_end = 0;
  file.buffer = {};
  // `close` stands first in the condition, so the handle is closed even when the flush failed.
  return file.file.close() && flushed ? 0 : -1;
}

i64 bfile_read(BFile& file, MutableBytes destination) {
  if (!allows(file, kBFileRead)) return -1;
  std::size_t done = 0;
  while (done < destination.size()) {
    // The first count is 0 when the window is empty. With a 512-byte buffer, 600 bytes from the
    // start of a 1000-byte file take a fill of 512, a copy of 512, a fill of 488 and a copy of 88.
    const std::size_t count = std::min(file.end - file.current, destination.size() - done);
    std::ranges::copy(ConstBytes(file.buffer).subspan(file.current, count),
                      destination.subspan(done).begin());
    file.current += count;
    done += count;
    if (file.current == file.end && !fill(file)) break;
  }
  return static_cast<i64>(done);
}

i64 bfile_write(BFile& file, ConstBytes source) {
  if (!allows(file, kBFileWrite)) return -1;
  std::size_t done = 0;
  while (done < source.size()) {
    const std::size_t count = std::min(file.buffer.size() - file.current, source.size() - done);
    std::ranges::copy(source.subspan(done, count),
                      MutableBytes(file.buffer).subspan(file.current).begin());
    mark_changed(file, file.current, file.current + count);
    file.current += count;
    file.end = std::max(file.end, file.current);
    done += count;
    // A full buffer is written out at once. If that fails, the bytes just copied still count as
    // taken and stay dirty in the window.
    if (file.current == file.buffer.size() && !move_window(file, bfile_tell(file))) break;
  }
  return static_cast<i64>(done);
}

int bfile_getc(BFile& file) {
  if (file.current == file.end && !fill(file)) return -1;
  return std::to_integer<int>(file.buffer[file.current++]);
}

bool bfile_gets(std::string& line, std::size_t size, BFile& file) {
  line.clear();
  // A last line without a line feed is still delivered; the call after it returns false. An empty
  // line gives true and an empty string.
  while (line.size() + 1 < size) {
    const int c = bfile_getc(file);
    if (c < 0 && line.empty()) return false;
    if (c < 0 || c == '\n') break;
    line += static_cast<char>(c);
  }
  str_strip_trailing(line, '\r');
  return true;
}

int bfile_puts(BFile& file, std::string_view text) {
  return bfile_write(file, bytes_of(text)) == std::ssize(text) ? 0 : -1;
}

i64 bfile_seek(BFile& file, i64 offset, int origin) {
  if (origin == kBFileFromCurrent) offset += bfile_tell(file);
  if (origin == kBFileFromEnd) {
    const i64 length = file.file.seek_end();
    if (length < 0) return -1;
    // Bytes not yet written may reach past the file's length: with 100 bytes on disk and 20 more
    // waiting behind them, the end is 120.
    const i64 unwritten_end = file.file_offset + static_cast<i64>(file.dirty_end);
    offset += is_dirty(file) ? std::max(length, unwritten_end) : length;
  }
  const i64 target = std::max<i64>(offset, 0);
  const i64 in_window = target - file.file_offset;
  // A target inside the window costs no file access. One exactly at `end` does not count as inside
  // and starts a new window.
  if (in_window >= 0 && in_window < static_cast<i64>(file.end)) {
    file.current = static_cast<std::size_t>(in_window);
    return target;
  }
  return move_window(file, target) ? target : -1;
}

}  // namespace velmora
