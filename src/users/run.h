// What FOLKSHIFT's actions share: the state of the run, and the progress report.
#pragma once

#include <string_view>

#include "support/console.h"

namespace velmora::users {

struct Run {
  std::string_view switch_text;     ///< what follows the letter of the switch being carried out
  bool rewrite_failed = false;      ///< the run goes on, but its status is 1
  bool vel2_mark_accepted = false;  ///< the operator is asked about it only once
};

/// Counts the records of one action, on a line that is overwritten in place.
class Progress {
 public:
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

}  // namespace velmora::users
