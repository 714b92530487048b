// A file that the compiler writes, with the name under which its failures are reported.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "langc/file_errors.h"
#include "support/stream.h"

namespace velmora::langc {

struct Output {
  /// Takes over the open file, as text unless it was opened binary.
  Output(std::string_view file_name, File file) : name(file_name), out(std::move(file)) {}

  /// Fatal unless every byte has been written.
  void close() {
    if (!out.close()) lc_fatal_write(name);
  }

  std::string name;
  OutStream out;
};

}  // namespace velmora::langc
