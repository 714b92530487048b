// The buffered file: one window on the file serves reading, writing and seeking, and only the bytes
// that changed are written back.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/file.h"

namespace velmora {

/// Access bits. Without `kBFileWrite` a file is opened read-only; other bits are ignored.
enum BFileMode : unsigned {
  kBFileRead = 0x01,
  kBFileWrite = 0x02,
  kBFileAppend = 0x04,
  kBFileCreate = 0x08,
  kBFileTruncate = 0x10,
  kBFileExclusive = 0x20,
};

/// Share bits. The first one set, in this order, decides; none of them denies nothing.
enum BFileShare : unsigned {
  kBFileCompatibility = 0x01,
  kBFileDenyNone = 0x10,
  kBFileDenyReadWrite = 0x02,
  kBFileDenyWrite = 0x04,
  kBFileDenyRead = 0x08,
};

/// Seek origins. Any other value counts from the start.
enum BFileOrigin : int { kBFileFromStart = 1, kBFileFromCurrent = 2, kBFileFromEnd = 3 };

// What the buffered file itself leaves in `errno`, beside the DOS codes of the file layer.
inline constexpr int kBFileNoMemory = 5;
inline constexpr int kBFileNoAccess = 6;

/// Closes itself when it goes. Code that has written calls `bfile_close`, to learn the result.
struct BFile {
  ~BFile();

  u16 magic = 0;
  File file;
  unsigned mode = 0;
  std::vector<std::byte> buffer;
  std::size_t current = 0;      ///< the next byte to read or write
  std::size_t end = 0;          ///< of the bytes that are the file's
  std::size_t dirty_start = 0;  ///< the changed bytes; none when start and end are equal
  std::size_t dirty_end = 0;
  i64 file_offset = 0;  ///< of the buffer's first byte
};

/// Null on failure, with the reason in `errno`. A buffer of 32767 bytes or more becomes 16384.
std::unique_ptr<BFile> bfile_open(std::string_view name, unsigned mode, unsigned share,
                                  std::size_t buffer_size);

/// 0; or -1 when the last bytes could not be written, or the file is closed already.
int bfile_close(BFile& file);

/// The count of bytes delivered; -1 when the file is not open for reading.
i64 bfile_read(BFile& file, MutableBytes destination);

/// The count of bytes taken, short only when a flush failed; -1 when not open for writing.
i64 bfile_write(BFile& file, ConstBytes source);

/// The next byte as 0 to 255; -1 at the end.
int bfile_getc(BFile& file);

/// The next line without its line end, in pieces of at most `size` - 1 bytes; false at the end.
bool bfile_gets(std::string& line, std::size_t size, BFile& file);

/// 0 or -1.
int bfile_puts(BFile& file, std::string_view text);

/// The new position (a negative one becomes 0); or -1, and no move, when a flush failed.
i64 bfile_seek(BFile& file, i64 offset, int origin);

inline i64 bfile_tell(const BFile& file) {
  return file.file_offset + static_cast<i64>(file.current);
}

inline int bfile_fd(const BFile& file) { return file.file.handle(); }

}  // namespace velmora
