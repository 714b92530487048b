/*
 * Writes through the C library's buffered standard output and takes input from the `dos` layer.
 * The reading functions flush first, so that a question is visible before its answer is awaited,
 * and a stop signal is looked for when no input came.
 */
#include "support/console.h"

#include <cstdio>

#include "dos/keyboard.h"
#include "dos/signals.h"
#include "support/program.h"

namespace velmora {
namespace {

bool flush_every_print = false;

/// A stop signal ends a question or a wait at once, inside a hold or not.
std::optional<char> unless_stopped(std::optional<char> input) {
  if (!input && dos::stop_signal() != 0) exit_on_stop_signal(dos::stop_signal());
  return input;
}

}  // namespace

void print_text(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
  if (flush_every_print) console_flush();
}

// The error mark of the stream outlasts the failed write, so `ferror` also reports text lost
// before this flush.
bool console_flush() { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }

void console_unbuffered() {
  flush_every_print = true;
  console_flush();
}

std::optional<char> console_read_key() {
  console_flush();
  return unless_stopped(dos::read_key());
}

std::optional<char> console_read_char() {
  console_flush();
  return unless_stopped(dos::read_input());
}

std::optional<std::string> console_read_line(std::size_t max_length) {
  std::string line;
  // Carriage returns are dropped and do not count. With a length of 3, "abc" ends the loop before
  // its line feed is read, and the next call gives an empty line.
  while (line.size() < max_length) {
    const std::optional<char> c = console_read_char();
    if (!c && line.empty()) return std::nullopt;
    if (!c || c == '\n') break;
    if (c != '\r') line += *c;
  }
  return line;
}

}  // namespace velmora
