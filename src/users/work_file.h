// USER$$$.WRK: what a run that changes the user file keeps on the disk until its work is done, so
// that the next run can finish it after this one was killed, ran out of disk or lost its power.
//
// A conversion writes it once, before the first rename that puts the new file in place, and names
// the renames that are to be done. A rewrite in place (-s, -l, -3) takes the records in batches:
// before it changes a batch, it keeps the batch here as it was. The records go first and reach the
// disk, then the header that points to them; and the batch is on the disk before the next one
// overwrites it. So the records that the header names are either whole, and their checksum holds,
// or the next batch was being written over them because these were done.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "support/file.h"
#include "users/user_record.h"

namespace velmora::users {

inline constexpr std::string_view kWorkFile = "user$$$.wrk";

inline constexpr std::array<char, 4> kWorkMagic = {'F', 'S', 'W', 'K'};

/// The start of the work file. In a rewrite, the records in hand follow it.
struct WorkHeader {
  std::array<char, 4> magic{};  ///< kWorkMagic
  u8 letter = 0;                ///< the switch in hand, in lower case
  u8 install_steps = 0;         ///< a conversion: the steps of its install, a bit each
  le32 first;                   ///< a rewrite: the number of the first record in hand
  le32 count;                   ///< and how many it holds
  le32 records_sum;             ///< a checksum of those records, as they were before
  le32 header_sum;              ///< a checksum of the bytes above
};
static_assert(sizeof(WorkHeader) == 22);

/// What an earlier run left in the work file.
struct Unfinished {
  WorkHeader header;
  /// The records in hand as they were before the change; none when the next batch was being
  /// written over them, which means that they were done.
  std::vector<UserRecord> before;
};

/// Reads the work file. Nothing when there is none, or when the run that made it was cut short
/// before it wrote its header, and so before it changed anything; the file is then deleted. A
/// file that cannot be read, or makes no sense, is fatal.
std::optional<Unfinished> work_file_read();

/// The work file of this run. Unless it holds a header, it is deleted when it goes.
class WorkFile {
 public:
  /// Makes it anew for a run of the switch. A failure is fatal.
  explicit WorkFile(char letter);
  /// Goes on with the one that an earlier run left.
  explicit WorkFile(const Unfinished& earlier);
  ~WorkFile();
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  /// Names the steps of the install that are to be taken.
  void save_install(u8 steps);

  /// Keeps the records, from number `first` on, as they are before they change.
  void save_records(i32 first, std::span<const UserRecord> records);

  /// The work is done.
  void remove();

 private:
  void save_header(WorkHeader header);

  File file_;
  char letter_;
  bool begun_ = false;  ///< it holds a header
};

/// Deletes the work file that an earlier run left, once its work is done.
void work_file_remove();

/// Ends the run over a work file that makes no sense, which is left as it is.
[[noreturn]] void work_file_damaged();

}  // namespace velmora::users
