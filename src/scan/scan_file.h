// SCANFILE.DAT, in the directory of a *.msg area: a header, then one record for each message that
// is addressed to a user, in the order of their numbers. The board reads it.
#pragma once

#include <optional>
#include <span>

#include "msgbase/mapi.h"
#include "support/file.h"

namespace velmora::scan {

inline constexpr std::string_view kScanFileName = "scanfile.dat";

/// The area at the end of the last scan, as far as the scan got: when a node held a message open,
/// the area below that message. Both numbers are low 16 bits, read with their sign.
struct ScanFileHeader {
  lei16 msg_count;
  lei16 high_msg;
};
static_assert(sizeof(ScanFileHeader) == 4);

/// One message addressed to a user of the board.
struct ScanRecord {
  le16 msg_number;
  le16 attr_low;
  FixedText<36> to_name;
};
static_assert(sizeof(ScanRecord) == 40);

/// True when a message that could not be opened or read, for this reason that the file layer left
/// in `errno`, is one that a node holds: open against readers, or with its header locked. Such a
/// message is only busy, where a damaged one is passed over for good.
bool is_held(int reason);

/// The header is written last, and what a failed write has left is taken back: the header never
/// claims more than the records hold, and the next run lists no message twice.
///
/// What a scan that found a message held by a node leaves in the file is decided here, and only
/// here. The header records the area as it stood below the first message held, so that the next
/// run goes on from there. The later messages are listed all the same; their records end the file,
/// and the next update cuts them off before it writes its own.
class ScanFile {
 public:
  /// Creates a file that is missing.
  explicit ScanFile(std::string_view name)
      : file_(name, kOpenReadWrite | kOpenCreate | kOpenBinary) {}

  explicit operator bool() const { return static_cast<bool>(file_); }

  /// The highest number of the last scan, if an area that now has these figures has only grown
  /// since then. None when the file must be rebuilt.
  std::optional<u32> scanned_up_to(u32 count, u32 highest);

  /// Puts the records in place of the file's own.
  [[nodiscard]] bool replace_records(std::span<const ScanRecord> records);
  /// Puts the records after those of the messages up to the highest of the last scan, in place of
  /// any of later messages.
  [[nodiscard]] bool append_records(std::span<const ScanRecord> records, u32 scanned);

  /// Writes the header and closes the file. `first_held` is the first message that a node held
  /// during the scan, if there was one.
  [[nodiscard]] bool finish(const OpenArea& base, std::optional<u32> first_held);

 private:
  i64 end_of_records_up_to(u32 scanned, i64 length);
  bool write_or_take_back(i64 offset, ConstBytes bytes);

  File file_;
  i64 old_length_ = 0;  ///< before the new records
};

}  // namespace velmora::scan
