/*
 * Works through one string definition with a view that shrinks from the front: each helper cuts
 * off what it has dealt with, so the next step starts at the rest. The name and '=' go first, then
 * the value is joined from quoted parts and expanded identifiers, and a separate step resolves the
 * escapes. That step has to wait until the parts are joined, since an escaped quote must still be
 * told from a closing one. Run packing works on the finished bytes.
 */
#include "langc/definition.h"

#include <algorithm>
#include <charconv>

namespace velmora::langc {
namespace {

/// Room for a language's whole text with every byte escaped. Without a limit, a few lines that
/// repeat a long identifier could fill any memory.
constexpr std::size_t kMaxValueLength = kMaxTextBytes * std::string_view("\\x00").size();

bool is_ascii(char c) { return static_cast<u8>(c) < 0x80; }
// Without the cast, a signed char would make bytes from 0x80 up negative, and they would count as
// control characters.
bool is_control(char c) { return static_cast<u8>(c) < 0x20; }
bool is_identifier_char(char c) { return is_alnum(c) || c == '_' || c == '-' || c == '\''; }
bool is_name_char(char c) { return is_identifier_char(c) || c == '$' || c == '#'; }

/// Takes that many characters off the front of the text, or as many as it has.
std::string_view take(std::string_view& text, std::size_t count) {
  const std::string_view taken = text.substr(0, count);
  text.remove_prefix(taken.size());
  return taken;
}

template <class Predicate>
std::string_view take_while(std::string_view& text, Predicate belongs) {
  return take(text,
              static_cast<std::size_t>(std::ranges::find_if_not(text, belongs) - text.begin()));
}

/// Takes a quoted part off the front of the text, and returns what stands between the quotes.
std::string_view take_quoted(std::string_view& text) {
  take(text, 1);
  // A backslash counts together with the character after it, so an escaped quote does not end the
  // part. The length can pass the end by one after a final backslash, or stop at the end when no
  // quote closes the part; `take` then gives what there is.
  std::size_t length = 0;
  while (length < text.size() && text[length] != '"') length += text[length] == '\\' ? 2U : 1U;
  const std::string_view quoted = take(text, length);
  take(text, 1);
  return quoted;
}

std::optional<char> hex_byte(std::string_view digits) {
  u8 byte = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), byte, 16);
  if (result.ec != std::errc()) return std::nullopt;
  return static_cast<char>(byte);
}

/// Takes an escape off the front of the value, and returns its byte if it stands for one.
std::optional<char> take_escape(std::string_view& value) {
  const std::string_view escape = take(value, 2);
  if (escape.size() < 2) return std::nullopt;
  switch (escape.back()) {
    case 'x':
    case 'X': return hex_byte(take(value, 2));
    case 'r': return '\r';
    case 'n': return '\n';
    case 'a': return '\a';
    default: return escape.back();
  }
}

}  // namespace

std::optional<StringName> lc_parse_name(Compilation& c, std::string_view& statement) {
  StringName name{.text = take_while(statement, is_name_char)};
  name.count_macro = name.text.ends_with('$');
  name.unpacked = name.text.ends_with('#');
  if (name.count_macro || name.unpacked) name.text.remove_suffix(1);

  take_while(statement, is_space);
  if (!statement.starts_with('=')) {
    c.source.lc_error("Invalid definition of symbol", name.text);
    return std::nullopt;
  }
  // Skips '=' signs and spaces in any mixture, so the statement is left at the first character of
  // the value.
  take_while(statement, [](char next) { return next == '=' || is_space(next); });
  return name;
}

void lc_expand_ident(Compilation& c, std::string_view& text, std::string& value) {
  const std::string_view identifier = take_while(text, is_identifier_char);
  // The keys are in lower case, so the spelling in the source may differ in case. The value goes
  // in as it stands, without a search for further identifiers in it.
  if (const auto found = c.defines.find(to_lower(identifier)); found != c.defines.end()) {
    value += found->second;
  } else if (!identifier.empty()) {
    c.source.lc_error("Undefined variable", identifier);
  }
}

std::string lc_collect_value(Compilation& c, std::string_view text) {
  std::string value;
  // A ';' or a byte from 0x80 up ends the value only outside quotes. Each branch takes at least
  // one character, which is what ends the loop.
  while (!text.empty() && text.front() != ';' && is_ascii(text.front())) {
    if (text.front() == '"') {
      value += take_quoted(text);
    } else if (is_identifier_char(text.front())) {
      lc_expand_ident(c, text, value);
    } else {
      text.remove_prefix(1);
    }
    // The limit is 64000 * 4 = 256000 bytes, as an escape such as \x41 takes four characters for
    // one byte.
    if (value.size() > kMaxValueLength) lc_text_overflow(c);
  }
  return value;
}

std::string lc_unescape(std::string_view value) {
  std::string text;
  while (!value.empty()) {
    // Without a backslash `find` gives npos, and `take` then moves the whole rest over, leaving no
    // escape to read.
    text += take(value, value.find('\\'));
    if (const std::optional<char> byte = take_escape(value)) text += *byte;
  }
  return text;
}

std::string lc_rle_pack(std::string_view text) {
  std::string packed;
  while (!text.empty()) {
    const char byte = text.front();
    const std::string_view window = text.substr(0, kLtfMaxRun);
    // `find_first_not_of` gives npos when the window holds one byte throughout, and the minimum
    // turns that into the longest run allowed. Longer runs are therefore split over several
    // rounds.
    const std::string_view run = take(text, std::min(window.find_first_not_of(byte), kLtfMaxRun));
    if (run.size() < kLtfMinRun || is_control(byte)) {
      packed += run;
    } else {
      // Three bytes replace the run: the code, the byte and the count, so 10 equal bytes would end
      // in a count of 10.
      packed += {kLtfRunCode, byte, static_cast<char>(run.size())};
    }
  }
  return packed;
}

void lc_text_overflow(Compilation& c) {
  c.source.lc_fatal_error("Strings exceed maximum heap size");
}

}  // namespace velmora::langc
