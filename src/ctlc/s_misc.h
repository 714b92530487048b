// What all the parsers share: reading lines, the status line and the reports that interrupt it,
// directories, and output files.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "support/files.h"
#include "support/program.h"
#include "support/stream.h"

namespace velmora::ctlc {

struct Compiler;

// Lines.

inline constexpr std::size_t kMaxLineLength = 254;

/// The next line, or piece of a longer one, with its newline if it has one. False at the end of
/// the file; a read error is fatal. Counting the line is left to the caller.
bool ctl_read_line(const Compiler& c, InStream& in, std::string& line,
                   std::size_t max_length = kMaxLineLength);

/// Removes the newline, and everything from a punctuation mark that comes before any letter.
void ctl_cut_comment(std::string& line);

// The status line.

enum class StatusKind : u8 { kNone, kSection, kArea, kMenu, kAccess };

struct StatusLine {
  StatusKind kind = StatusKind::kNone;
  std::size_t argument_length = 0;
  std::string text;  ///< what a reprint shows
};

/// Shows what is being compiled: in place of the last of its kind, or else on a new line.
void ctl_status(Compiler& c, StatusKind kind, std::string_view argument);

/// Shows the status line again, after something else was printed.
void ctl_status_reprint(const Compiler& c);

/// Prints a message that does not end the run, and the status line after it.
template <class... Values>
void ctl_report(const Compiler& c, Format<Values...> format, const Values&... values) {
  print(format, values...);
  ctl_status_reprint(c);
}

/// Reports a word of the current line that has no meaning where it stands.
void ctl_unknown_statement(const Compiler& c, std::string_view word);

// Directories and names.

/// The text without trailing blanks and, unless that leaves nothing, with a closing backslash.
std::string ctl_directory_text(std::string_view text);

/// Gives a directory that form, an empty one becoming the system path. With `warn`, one that is
/// missing is reported, and left capitalised as it was shown.
void ctl_check_path(const Compiler& c, std::string& directory, bool warn);

/// Asks, unless the run is unattended, and creates the directory with those above it. 0 when it was
/// created or the operator declined; -1, without a message, when it could not be created.
int ctl_create_dir_prompt(const Compiler& c, std::string_view directory);

/// `ctl_create_dir_prompt`, if the directory is missing.
void ctl_ensure_dir(const Compiler& c, std::string_view directory);

/// A bare name goes into the directory, provided that a menu path has been set.
std::string ctl_qualify_name(const Compiler& c, std::string_view name, std::string_view directory);

// Message attributes.

inline constexpr int kAttrFromFile = -22;
inline constexpr int kAttrLocalAttach = -20;

/// An attribute's bit number, or one of the codes above. An unknown name is fatal.
int ctl_attr_bit(const Compiler& c, std::string_view name);

// Output files.

inline constexpr unsigned kOpenOutput = kOpenWriteOnly | kOpenCreate | kOpenTruncate | kOpenBinary;

inline constexpr Format<std::string_view> kWriteError = "\n\aError writing `%s'!\n";

struct OutputFile {
  std::string name;
  Format<std::string_view> open_error = "\n\aError opening `%s' for write!\n";
  Format<std::string_view> write_error = kWriteError;
  bool append = false;
};

/// Writes the pieces one after the other and closes the file. Any failure is fatal.
void ctl_write_file(const OutputFile& output, std::initializer_list<ConstBytes> pieces);

/// `file_open_fresh`, with any failure fatal.
void ctl_open_fresh(std::initializer_list<FreshFile> files);

/// Ends the run over a file that could not be written whole.
[[noreturn]] void fatal_write(std::string_view name);

/// The same for an area data or index file.
[[noreturn]] void fatal_area_write(std::string_view name);

inline constexpr std::string_view kNoMemoryMessage = "\aRan out of memory!\n";

}  // namespace velmora::ctlc
