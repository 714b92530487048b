/*
 * Carries out the write order on which recovery rests, and reads the file back under the same
 * assumptions. `save_records` puts the batch on the disk, then `save_header` seals it with two
 * checksums, one over the records and one over the header itself. `work_file_read` checks the
 * header, then the length, then the records. A bad header or a short file ends the run, while a
 * bad sum over the records just means an empty batch. Once a header is written, `begun_` keeps the
 * destructor from deleting the file.
 */
#include "users/work_file.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "support/files.h"
#include "support/program.h"

namespace velmora::users {
namespace {

constexpr i64 kRecordsAt = sizeof(WorkHeader);
constexpr unsigned kAccess = kOpenReadWrite | kOpenBinary;

/// FNV-1a, over 32 bits: a torn or half-overwritten batch does not pass for the batch.
u32 work_sum(ConstBytes bytes) {
  u32 sum = 0x811C9DC5;
  for (const std::byte b : bytes) sum = (sum ^ std::to_integer<u32>(b)) * 0x01000193;
  return sum;
}

// Covers the first 18 of the 22 bytes, so `header_sum` must stay the last field; otherwise the sum
// would take in itself.
u32 sum_of_header(const WorkHeader& header) {
  return work_sum(bytes_of(header).first(sizeof header - sizeof header.header_sum));
}

/// The DOS layer needs memory to look for a name, and says when it had none.
[[noreturn]] void fail_to_open(std::string_view purpose) {
  if (errno == dos::kOutOfMemory) throw std::bad_alloc();
  fatal("Error opening USER$$$.WRK for %s!  Aborting...\n", purpose);
}

[[noreturn]] void fail_to_write() { fatal("Error writing USER$$$.WRK!  Aborting...\n"); }
[[noreturn]] void fail_to_read() { fatal("Error reading USER$$$.WRK!  Aborting...\n"); }

}  // namespace

std::optional<Unfinished> work_file_read() {
  File file(kWorkFile, kOpenReadOnly | kOpenBinary);
  if (!file) {
    if (errno == dos::kFileNotFound) return std::nullopt;
    fail_to_open("read");
  }
  Unfinished earlier;
  WorkHeader& header = earlier.header;
  if (!file.read_exact(bytes_of(header))) {
    if (errno != 0) fail_to_read();
    header = {};  // its first write, the header of an install, did not get through
  }
  // `save_records` writes behind the header's place before there is a header, so a run cut off in
  // between leaves zeros here.
  if (is_blank(bytes_of(header))) {
    file.close();
    work_file_remove();
    return std::nullopt;
  }
  if (header.magic != kWorkMagic || header.header_sum != sum_of_header(header)) {
    work_file_damaged();
  }
  // The header is written only once its records are on the disk, and nothing makes the file
  // shorter.
  const i64 length = file.seek_end();
  if (length < 0) fail_to_read();
  if (length < kRecordsAt + user_record_offset(header.count)) work_file_damaged();
  earlier.before.resize(header.count);
  if (!file.read_at(kRecordsAt, bytes_of(earlier.before))) fail_to_read();
  // An install keeps no records: its stored sum is 0 while the sum of nothing is 0x811C9DC5, so
  // this clears a list that is empty anyway.
  if (work_sum(bytes_of(earlier.before)) != header.records_sum) earlier.before.clear();
  return earlier;
}

void work_file_remove() {
  if (file_remove(kWorkFile) != 0 && errno != dos::kFileNotFound) {
    fatal("Error deleting USER$$$.WRK!  Aborting...\n");
  }
}

void work_file_damaged() { fatal("Error!  USER$$$.WRK is damaged.  Aborting...\n"); }

WorkFile::WorkFile(char letter)
    : file_(kWorkFile, kAccess | kOpenCreate | kOpenTruncate), letter_(letter) {
  if (!file_) fail_to_open("write");
}

// Opened without truncating, since the earlier batch is needed until the next save replaces it.
WorkFile::WorkFile(const Unfinished& earlier)
    : file_(kWorkFile, kAccess), letter_(static_cast<char>(earlier.header.letter)), begun_(true) {
  if (!file_) fail_to_open("write");
}

WorkFile::~WorkFile() {
  if (!file_ || begun_) return;
  file_.close();
  file_remove(kWorkFile);
}

void WorkFile::save_install(u8 steps) { save_header({.install_steps = steps}); }

void WorkFile::save_records(i32 first, std::span<const UserRecord> records) {
  if (!file_.write_at(kRecordsAt, bytes_of(records)) || !file_.commit()) fail_to_write();
  save_header({.first = static_cast<u32>(first),
               .count = static_cast<u32>(records.size()),
               .records_sum = work_sum(bytes_of(records))});
}

void WorkFile::save_header(WorkHeader header) {
  header.magic = kWorkMagic;
  header.letter = static_cast<u8>(letter_);
  header.header_sum = sum_of_header(header);
  if (!file_.write_at(0, bytes_of(header)) || !file_.commit()) fail_to_write();
  begun_ = true;
}

void WorkFile::remove() {
  if (!file_.close()) fail_to_write();
  begun_ = false;
  work_file_remove();
}

}  // namespace velmora::users
