/*
 * Does the common work of the section parsers: reading lines, showing progress, making directories
 * and writing output files. The compiler remembers the status line last shown, so that a report or
 * a question can print it again and the operator still sees what is being compiled. Problems take
 * one of two ways: a report lets the run go on, while a call of `fatal` ends it, and code after
 * such a call relies on that.
 */
#include "ctlc/s_misc.h"

#include <algorithm>
#include <span>

#include "ctlc/compiler.h"
#include "ctlc/prm_file.h"
#include "ctlc/words.h"
#include "support/files.h"
#include "support/memory.h"

namespace velmora {

void fatal_no_memory() { fatal("%s", ctlc::kNoMemoryMessage); }

namespace ctlc {
namespace {

constexpr std::size_t kMaxRememberedArgument = 79;
constexpr std::size_t kMaxAnswerLength = 119;

// The last two have no bit in the attribute word; their negative codes cannot be mistaken for a
// bit number.
constexpr Keyword<int> kAttributes[] = {
    {"private", 0},
    {"crash", 1},
    {"fileattach", 4},
    {"killsent", 7},
    {"hold", 9},
    {"filerequest", 11},
    {"updaterequest", 15},
    {"fromfile", kAttrFromFile},
    {"localattach", kAttrLocalAttach},
};

// The labels are padded to 19 characters, so that the arguments line up below each other.
std::string_view status_label(StatusKind kind) {
  switch (kind) {
    case StatusKind::kSection: return "Compiling Section: ";
    case StatusKind::kArea: return "Compiling Area:    ";
    case StatusKind::kMenu: return "Compiling Menu:    ";
    case StatusKind::kAccess: return "Compiling Access:  ";
    case StatusKind::kNone: break;
  }
  return "";
}

bool operator_wants_directory(const Compiler& c, std::string_view directory) {
  for (;;) {
    print("\rCreate dir `%s' [Y,n]? ", directory);
    // A read that gives nothing counts as an empty answer, which means yes, so the loop cannot go
    // on for ever once the input has ended.
    const std::string answer = console_read_line(kMaxAnswerLength).value_or("");
    ctl_status_reprint(c);
    if (answer.empty() || starts_with_nocase(answer, "y")) return true;
    if (starts_with_nocase(answer, "n")) return false;
  }
}

}  // namespace

bool ctl_read_line(const Compiler& c, InStream& in, std::string& line, std::size_t max_length) {
  const bool has_line = in.read_line(line, max_length);
  // Tested after the read because a false result alone does not tell the end of the file from an
  // error.
  if (in.failed()) fatal("\n\aError reading `%s'!\n", c.file_name);
  line.resize(until_nul(line).size());  // no text that we store may hold a terminator
  return has_line;
}

void ctl_cut_comment(std::string& line) {
  // The first letter or punctuation mark decides. `% note` is cut to nothing and `12 ; note` to
  // `12 `, but `path C:\X ; note` begins with a letter and stays whole.
  const auto mark = std::ranges::find_if(line, [](char c) { return is_letter(c) || is_punct(c); });
  if (mark != line.end() && is_punct(*mark)) line.erase(mark, line.end());
  str_strip_trailing(line, '\n');
}

void ctl_status(Compiler& c, StatusKind kind, std::string_view argument) {
  std::string label(status_label(kind));
  std::string shown;
  if (kind == c.status.kind) {
    // Each round steps back, prints a blank and steps back again, which wipes one character. After
    // "AB", two rounds leave the cursor where the new argument belongs.
    for (std::size_t i = 0; i < c.status.argument_length; ++i) shown += "\b \b";
  } else {
    shown = "\n" + label;
  }
  print_text(shown.append(argument));
  // The full length is kept because that many characters must be wiped next time; the text for a
  // reprint holds at most 79 of them.
  c.status = {kind, argument.size(), label.append(argument.substr(0, kMaxRememberedArgument))};
}

void ctl_status_reprint(const Compiler& c) { print_text(c.status.text); }

void ctl_unknown_statement(const Compiler& c, std::string_view word) {
  ctl_report(c, "\n\aUnknown statement in line %d of `%s':  `%s'?\n", c.line_number, c.file_name,
             word);
}

std::string ctl_directory_text(std::string_view text) {
  std::string directory(ctl_strip_blanks(text));
  if (!directory.empty()) str_add_trailing(directory, '\\');
  return directory;
}

void ctl_check_path(const Compiler& c, std::string& directory, bool warn) {
  directory = ctl_directory_text(directory);
  if (directory.empty()) directory = prm_text(c, c.prm.sys_path);
  if (warn && !dir_exists(directory)) {
    ctl_report(c, "\nWarning!  Path `%s' does not exist!\n", str_capitalise(directory));
  }
}

int ctl_create_dir_prompt(const Compiler& c, std::string_view directory) {
  if (!c.flags.unattended && !operator_wants_directory(c, directory)) return 0;
  ctl_report(c, "\rCreating directory `%s'\n", directory);
  std::string path(directory);
  str_strip_trailing(path, '\\');
  return dir_make_path(path);
}

void ctl_ensure_dir(const Compiler& c, std::string_view directory) {
  if (!dir_exists(directory)) ctl_create_dir_prompt(c, directory);
}

std::string ctl_qualify_name(const Compiler& c, std::string_view name, std::string_view directory) {
  // With a menu path set and the directory `C:\M\`, `main` becomes `C:\M\main`, while `C:main` and
  // `SUB\main` stay as they are. The parts are simply joined, so the directory must bring its own
  // backslash.
  const bool bare = name.find_first_of(":\\/") == std::string_view::npos;
  return std::string(c.prm.menu_path != 0 && bare ? directory : "").append(name);
}

int ctl_attr_bit(const Compiler& c, std::string_view name) {
  if (const std::optional<int> bit = keyword_value(kAttributes, name)) return *bit;
  fatal("\a\nInvalid attribute `%s' on line %d of CTL file!\n", name, c.line_number);
}

void ctl_write_file(const OutputFile& output, std::initializer_list<ConstBytes> pieces) {
  // Appending drops the truncate flag but keeps the create flag, so a missing file is still made.
  constexpr unsigned kOpenToAppend = (kOpenOutput & ~kOpenTruncate) | kOpenAppend;
  File file(output.name, output.append ? kOpenToAppend : kOpenOutput);
  if (!file) fatal(output.open_error, output.name);
  const auto write = [&](ConstBytes piece) { return file.write_all(piece); };
  // Writing stops at the first piece that fails. The close belongs to the test because an error
  // may show only then.
  if (!std::ranges::all_of(pieces, write) || !file.close()) fatal(output.write_error, output.name);
}

void ctl_open_fresh(std::initializer_list<FreshFile> files) {
  const FreshFailure failure = file_open_fresh(std::span(files.begin(), files.size()));
  if (failure.file == nullptr) return;
  // `emptying` tells a file that could not be emptied, which is a write error, from one that could
  // not be opened.
  if (failure.emptying) fatal_write(failure.file->name);
  fatal(failure.file->open_error, failure.file->name);
}

void fatal_write(std::string_view name) { fatal(kWriteError, name); }

void fatal_area_write(std::string_view name) {
  print("Error writing to area data file!\n");
  fatal_write(name);
}

}  // namespace ctlc
}  // namespace velmora
