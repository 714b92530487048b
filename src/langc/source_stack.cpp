/*
 * Reads the source as one stream of lines across nested include files, with the file being read on
 * top of a stack. Opening an include puts it on top, and when its lines run out, reading goes on
 * in the file below it. Errors are reported at the line last read from the top file; plain ones
 * only mark the run as failed, so that further ones can still be found.
 */
#include "langc/source_stack.h"

#include "langc/file_errors.h"
#include "support/path.h"
#include "support/program.h"
#include "support/strings.h"

namespace velmora::langc {
namespace {

// The first file is not counted: with seven includes open the stack holds eight, and the next one
// is refused.
constexpr std::size_t kMaxIncludeDepth = 7;
constexpr std::string_view kTooDeep = "Too many nested include files";

SourceFile open_include(std::string_view name, IncludeKind kind, std::string_view includer) {
  for (const std::string& place : include_places(name, kind, includer)) {
    if (SourceFile file(place); file.in.is_open()) return file;
  }
  lc_fatal_open(name);
}

}  // namespace

std::vector<std::string> include_places(std::string_view name, IncludeKind kind,
                                        std::string_view includer) {
  const std::string as_written(name);
  if (path_is_absolute(name)) return {as_written};
  // Keeps the includer's directory with its last separator. Without a separator `find_last_of`
  // gives npos, and adding 1 wraps to 0, so the prefix is empty.
  const std::string beside =
      std::string(includer.substr(0, includer.find_last_of(dos::kSeparators) + 1)).append(name);
  if (kind == IncludeKind::kAngled) return {beside};
  return {as_written, beside};
}

void SourceStack::lc_open_source(std::string_view name, IncludeKind kind) {
  if (files_.size() > kMaxIncludeDepth) {
    lc_error(kTooDeep);
  } else {
    needing_memory([&] { enter(open_include(name, kind, files_.back().name)); },
                   "Out of memory processing include file", name);
  }
}

void SourceStack::enter(SourceFile source) {
  // The chain and the stack must stay in step: a name enters the chain just before its file is
  // pushed, and leaves it when the file is popped.
  if (chain_.enter(source.name)) {
    files_.push_back(std::move(source));
  } else {
    lc_error(kTooDeep);  // which is how a file that includes itself is bound to end
  }
}

bool SourceStack::read_line(std::string& line) {
  while (!read_line_of_this_file(line)) {
    // The first file stays on the stack even at its end, so that an error reported afterwards
    // still has a file and a line to name.
    if (files_.size() == 1) return false;
    files_.pop_back();
    chain_.leave();
  }
  return true;
}

bool SourceStack::read_line_of_this_file(std::string& line) {
  SourceFile& file = files_.back();
  const bool has_line = file.in.read_line(line);
  // A failed read is told apart from the end of the file here; otherwise it would pass for the end
  // and cut the source short.
  if (file.in.failed()) lc_fatal_read(file.name);
  if (has_line) ++file.line_number;
  str_strip_trailing(line, '\n');
  return has_line;
}

void SourceStack::lc_error(std::string_view message, std::optional<std::string_view> argument) {
  const SourceFile& file = files_.back();
  print("\rError %s %d: ********* %s%c '%s'\n", file.name, file.line_number, message,
        argument ? ':' : '\0', argument.value_or(""));
  // The run goes on after this; `lc_fatal_error` reports the same way and then exits with code 1.
  had_error_ = true;
}

void SourceStack::lc_fatal_error(std::string_view message,
                                 std::optional<std::string_view> argument) {
  lc_error(message, argument);
  exit_program(1);
}

}  // namespace velmora::langc
