// printf-style formats that are checked against their arguments at compile time.
//
// Conversions: %d %u %x %X %c take any integer or little-endian field, %s anything that converts to
// a string_view. The flags `-` and `0`, a width (or `*`) and a text's precision work as in C; `l`
// and `h` are passed over, since each argument brings its own size.
#pragma once

#include <array>
#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "dos/ascii.h"
#include "support/record.h"

namespace velmora {
namespace format_detail {

struct Conversion {
  bool left_aligned = false;
  bool zero_filled = false;
  bool width_is_argument = false;
  std::size_t width = 0;
  std::size_t precision = std::string_view::npos;
  char letter = '\0';
};

/// Takes what follows a '%' off the front of the format.
constexpr Conversion take_conversion(std::string_view& format) {
  const auto take = [&](char c) {
    const bool present = format.starts_with(c);
    if (present) format.remove_prefix(1);
    return present;
  };
  const auto take_number = [&] {
    std::size_t number = 0;
    for (; !format.empty() && is_digit(format.front()); format.remove_prefix(1)) {
      number = number * 10 + static_cast<std::size_t>(format.front() - '0');
    }
    return number;
  };
  Conversion conversion;
  conversion.left_aligned = take('-');
  conversion.zero_filled = take('0');
  conversion.width_is_argument = take('*');
  conversion.width = take_number();
  if (take('.')) conversion.precision = take_number();
  if (!take('l')) take('h');
  conversion.letter = format.at(0);
  format.remove_prefix(1);
  return conversion;
}

/// True when the format asks for just these arguments: 's' for each text, 'd' for each number.
constexpr bool fits(std::string_view format, std::string_view kinds) {
  const auto next_is = [&](char kind) {
    if (!kinds.starts_with(kind)) return false;
    kinds.remove_prefix(1);
    return true;
  };
  for (std::size_t at = format.find('%'); at != std::string_view::npos; at = format.find('%')) {
    format.remove_prefix(at + 1);
    const Conversion conversion = take_conversion(format);
    if (conversion.letter == '%') continue;
    if (std::string_view("duxXcs").find(conversion.letter) == std::string_view::npos) return false;
    if (conversion.precision != std::string_view::npos && conversion.letter != 's') return false;
    if (conversion.width_is_argument && !next_is('d')) return false;
    if (!next_is(conversion.letter == 's' ? 's' : 'd')) return false;
  }
  return kinds.empty();
}

/// Never defined: the compiler names it when a format is wrong.
void format_does_not_fit_its_arguments();

struct Argument {
  Argument(std::string_view value) : text(value) {}
  template <std::integral T>
  Argument(T value)
      : number(static_cast<i64>(value)), bits(static_cast<std::make_unsigned_t<T>>(value)) {}
  template <class T>
  Argument(LittleEndian<T> field) : Argument(field.value()) {}
  template <class T>
  requires std::is_enum_v<T> Argument(T value)
      : Argument(static_cast<std::underlying_type_t<T>>(value)) {}

  std::string_view text;
  i64 number = 0;
  u64 bits = 0;  ///< the number as unsigned, in its own width
};

template <class T>
inline constexpr char kKind = std::convertible_to<const T&, std::string_view> ? 's' : 'd';

/// A format for arguments of the given kinds.
template <char... Kinds>
class Checked {
 public:
  template <std::convertible_to<std::string_view> Text>
  consteval Checked(const Text& text) : text_(text) {
    constexpr std::array<char, sizeof...(Kinds) + 1> kExpected{Kinds...};
    if (!fits(text_, kExpected.data())) format_does_not_fit_its_arguments();
  }

  constexpr std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

std::string render(std::string_view format, std::span<const Argument> arguments);

}  // namespace format_detail

/// A constant format for these argument types. It may be kept in a table or passed on:
/// `Format<std::string_view>` serves for every kind of text.
template <class... Args>
using Format = std::type_identity_t<format_detail::Checked<format_detail::kKind<Args>...>>;

template <class... Args>
std::string format_text(Format<Args...> format, const Args&... args) {
  const std::array<format_detail::Argument, sizeof...(Args)> arguments{
      format_detail::Argument(args)...};
  return format_detail::render(format.text(), arguments);
}

}  // namespace velmora
