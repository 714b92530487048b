// The console: every message goes to standard output, byte for byte, and answers come from
// standard input. Whatever was printed is shown before an answer is awaited.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/format.h"

namespace velmora {

/// Prints the text as it stands.
void print_text(std::string_view text);

template <class... Args>
void print(Format<Args...> format, const Args&... args) {
  print_text(format_text(format, args...));
}

/// Shows what was printed so far. False when any of the run's output could not be written.
bool console_flush();

/// From now on everything is shown as it is printed.
void console_unbuffered();

/// One key, without echo. Like the two below, none at the end of the input; a stop signal, the
/// interrupt key among them, ends the run at once.
std::optional<char> console_read_key();

/// One character of ordinary, echoed input.
std::optional<char> console_read_char();

/// One line without its line end. What exceeds the length is left for the next call.
std::optional<std::string> console_read_line(std::size_t max_length);

}  // namespace velmora
