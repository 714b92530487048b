#include "scan/scan_file.h"

#include "support/files.h"

namespace velmora::scan {
namespace {

constexpr i64 kFirstRecordOffset = sizeof(ScanFileHeader);

}  // namespace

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

bool ScanFile::append_records(std::span<const ScanRecord> records) {
  old_length_ = file_.seek_end();
  return old_length_ >= 0 && write_or_take_back(old_length_, bytes_of(records));
}

bool ScanFile::finish(u32 count, u32 highest) {
  const ScanFileHeader header{static_cast<i16>(count), static_cast<i16>(highest)};
  return write_or_take_back(0, bytes_of(header)) && file_.close();
}

bool ScanFile::write_or_take_back(i64 offset, ConstBytes bytes) {
  if (file_.write_at(offset, bytes)) return true;
  file_set_length(file_.handle(), old_length_);
  return false;
}

}  // namespace velmora::scan
