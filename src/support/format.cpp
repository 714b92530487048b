#include "support/format.h"

#include <charconv>

namespace velmora::format_detail {
namespace {

template <class T>
std::string digits_of(T number, int base) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, base);
  return {buffer.data(), result.ptr};
}

std::string convert(const Conversion& conversion, const Argument& argument) {
  switch (conversion.letter) {
    case 's': return std::string(argument.text.substr(0, conversion.precision));
    case 'c': return {static_cast<char>(argument.bits)};
    case 'd': return digits_of(argument.number, 10);
    case 'u': return digits_of(argument.bits, 10);
    case 'x': return digits_of(argument.bits, 16);
    default: return to_upper(digits_of(argument.bits, 16));
  }
}

std::string pad(std::string text, const Conversion& conversion) {
  if (text.size() >= conversion.width) return text;
  const std::size_t missing = conversion.width - text.size();
  if (conversion.left_aligned) return text.append(missing, ' ');
  if (conversion.zero_filled) return text.insert(text.starts_with('-') ? 1 : 0, missing, '0');
  return text.insert(0, missing, ' ');
}

}  // namespace

std::string render(std::string_view format, std::span<const Argument> arguments) {
  std::string text;
  auto next = arguments.begin();
  for (std::size_t at = format.find('%'); at != std::string_view::npos; at = format.find('%')) {
    text += format.substr(0, at);
    format.remove_prefix(at + 1);
    Conversion conversion = take_conversion(format);
    if (conversion.width_is_argument) {
      conversion.width = static_cast<std::size_t>(std::max<i64>(next++->number, 0));
    }
    text += conversion.letter == '%' ? "%" : pad(convert(conversion, *next++), conversion);
  }
  text += format;
  return text;
}

}  // namespace velmora::format_detail
