// The source files that are open, one inside the other, and the errors that point into them.
#pragma once

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/files.h"
#include "support/stream.h"

namespace velmora::langc {

struct SourceFile {
  explicit SourceFile(std::string_view file_name) : name(file_name), in(file_name) {}

  std::string name;
  InStream in;
  u64 line_number = 0;  ///< of the line last read
};

/// How an include file's name was written: the character that closes it.
enum class IncludeKind : char { kQuoted = '"', kAngled = '>' };

/// Where an include file is looked for, in order: beside the file that names it; a quoted name in
/// the current directory first.
std::vector<std::string> include_places(std::string_view name, IncludeKind kind,
                                        std::string_view includer);

class SourceStack {
 public:
  /// Takes the main source, which is open.
  explicit SourceStack(SourceFile source) { enter(std::move(source)); }

  /// Goes on in an include file. One that cannot be opened is fatal.
  void lc_open_source(std::string_view name, IncludeKind kind);

  /// The next line without its line end, from whichever file has one. False when all have ended.
  bool read_line(std::string& line);
  /// The same, but false at the end of the current file.
  bool read_line_of_this_file(std::string& line);

  /// Reports an error at the line last read.
  void lc_error(std::string_view message, std::optional<std::string_view> argument = {});
  /// The same, and ends the run.
  [[noreturn]] void lc_fatal_error(std::string_view message,
                                   std::optional<std::string_view> argument = {});
  /// Runs the step. Should memory run out, that is a fatal error with the message.
  template <class Step>
  auto needing_memory(Step step, std::string_view message,
                      std::optional<std::string_view> argument = {}) try {
    return step();
  } catch (const std::bad_alloc&) {
    lc_fatal_error(message, argument);
  }
  bool had_error() const { return had_error_; }

 private:
  void enter(SourceFile source);

  std::vector<SourceFile> files_;  ///< the main source stays to the last, for errors at its end
  IncludeChain chain_;
  bool had_error_ = false;
};

}  // namespace velmora::langc
