// What FOLKSHIFT's actions share: the state of the run, and the progress report.
#pragma once

#include <string_view>

#include "support/console.h"
#include "support/program.h"
#include "users/user_record.h"

namespace velmora::users {

struct Run {
  char letter = '\0';               ///< of the switch being carried out, in lower case
  std::string_view switch_text;     ///< what follows the letter of the switch being carried out
  bool rewrite_failed = false;      ///< the run goes on, but its status is 1
  bool vel2_mark_accepted = false;  ///< the operator is asked about it only once
};

/// Ends the action when the record of this number, from 0, would get no lastread slot of its own.
/// A user is given the slot of the record's number; past the last slot, the numbers would start
/// again, and two users would overwrite each other's pointers.
inline void require_slot_for(i64 number) {
  if (number >= kLastreadSlots) {
    fatal("Error!  No lastread slot is left for user #%d!  Aborting...\n", kLastreadSlots);
  }
}

/// Counts the records of one action, on a line that is overwritten in place.
class Progress {
 public:
  /// From the records that an earlier run handled.
  explicit Progress(i32 count = 0) : count_(count) {}

  i32 count() const { return count_; }

  void advance() {
    if (++count_ % kRecordsPerReport != 0) return;
    report();
    console_flush();
  }

  void finish() const {
    report();
    print("\nDone!\n");
  }

 private:
  static constexpr i32 kRecordsPerReport = 32;

  void report() const { print("Record %04d\r", count_); }

  i32 count_ = 0;
};

/// Reports the end of an action that changed the user file, and shows it, before the work file
/// goes: a run that is cut short after that has done all its work, and one that is cut short
/// before it is finished by the next run, so that "Done!" tells the operator which.
inline void report_end(const Progress& progress) {
  progress.finish();
  console_flush();
}

}  // namespace velmora::users
