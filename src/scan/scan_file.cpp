#include "scan/scan_file.h"

#include <algorithm>

#include "dos/error.h"
#include "support/files.h"

namespace velmora::scan {
namespace {

constexpr i64 kFirstRecordOffset = sizeof(ScanFileHeader);
constexpr i64 kRecordSize = sizeof(ScanRecord);

/// The messages of a `*.msg` area below the number. There a message's UID is its number.
u32 count_below(const OpenArea& base, u32 number) {
  const auto at_or_after = [&](u32 uid) {
    const u32 found = base->ops->uid_to_number(base.get(), uid, UidMatch::kNext);
    return found != kMapiFailed ? found : 0;
  };
  u32 count = base->count;
  for (u32 listed = at_or_after(number); listed != 0; listed = at_or_after(listed + 1)) --count;
  return count;
}

/// The area as it stands; after a scan that a node held, as it stood below the first message held.
ScanFileHeader header_for(const OpenArea& base, std::optional<u32> first_held) {
  const u32 count = first_held ? count_below(base, *first_held) : base->count;
  const u32 highest = first_held ? *first_held - 1 : base->highest;
  return {static_cast<i16>(count), static_cast<i16>(highest)};
}

}  // namespace

bool is_held(int reason) {
  return reason == dos::kSharingViolation || reason == dos::kLockViolation;
}

std::optional<u32> ScanFile::scanned_up_to(u32 count, u32 highest) {
  ScanFileHeader header;
  if (!file_.read_at(0, bytes_of(header))) return std::nullopt;
  const auto old_count = static_cast<u32>(header.msg_count);
  const auto old_highest = static_cast<u32>(header.high_msg);
  if (old_count == 0 || old_highest > highest) return std::nullopt;
  if (count - old_count != highest - old_highest) return std::nullopt;
  return old_highest;
}

bool ScanFile::replace_records(std::span<const ScanRecord> records) {
  old_length_ = 0;
  return file_set_length(file_.handle(), 0) == 0 &&
         write_or_take_back(kFirstRecordOffset, bytes_of(records));
}

bool ScanFile::append_records(std::span<const ScanRecord> records, u32 scanned) {
  const i64 length = file_.seek_end();
  old_length_ = length >= 0 ? end_of_records_up_to(scanned, length) : -1;
  if (old_length_ < 0 || !write_or_take_back(old_length_, bytes_of(records))) return false;
  const i64 end = old_length_ + std::ssize(bytes_of(records));
  return end >= length || file_set_length(file_.handle(), end) == 0;
}

bool ScanFile::finish(const OpenArea& base, std::optional<u32> first_held) {
  const ScanFileHeader header = header_for(base, first_held);
  return write_or_take_back(0, bytes_of(header)) && file_.close();
}

/// Records of later messages are only ever at the end, and after a scan that nothing held there are
/// none: then the last record is the only one read. A piece of a record at the end stays, as it
/// always has, unless whole records before it go too.
i64 ScanFile::end_of_records_up_to(u32 scanned, i64 length) {
  const i64 whole = length - std::max<i64>(length - kFirstRecordOffset, 0) % kRecordSize;
  i64 end = whole;
  for (ScanRecord record; end > kFirstRecordOffset; end -= kRecordSize) {
    if (!file_.read_at(end - kRecordSize, bytes_of(record))) return -1;
    if (record.msg_number <= scanned) break;
  }
  return end == whole ? length : end;
}

bool ScanFile::write_or_take_back(i64 offset, ConstBytes bytes) {
  if (file_.write_at(offset, bytes)) return true;
  file_set_length(file_.handle(), old_length_);
  return false;
}

}  // namespace velmora::scan
