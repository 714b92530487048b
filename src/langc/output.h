// A file that the compiler writes, with the name under which its failures are reported.
#pragma once

#include <string>
#include <string_view>

#include "langc/file_errors.h"
#include "support/stream.h"

namespace velmora::langc {

struct Output {
  /// Creates or empties the file; fatal when it cannot.
  explicit Output(std::string_view file_name, StreamMode mode = StreamMode::kText)
      : name(file_name), out(file_name, mode) {
    if (!out.is_open()) lc_fatal_open(name);
  }

  /// Fatal unless every byte has been written.
  void close() {
    if (!out.close()) lc_fatal_write(name);
  }

  std::string name;
  OutStream out;
};

}  // namespace velmora::langc
