// MORVEC goes on after an error, and gives their number at the end of the run.
#pragma once

#include "support/console.h"

namespace velmora::display {

class ErrorTotal {
 public:
  /// Prints the message and counts it.
  template <class... Values>
  void report(Format<Values...> format, const Values&... values) {
    print(format, values...);
    ++count_;
  }

  void report_reserved_word(std::string_view word) {
    report("\a    Error!  Reserved word used as a token: `%s'!\n", word);
  }

  u64 count() const { return count_; }

 private:
  u64 count_ = 0;
};

}  // namespace velmora::display
