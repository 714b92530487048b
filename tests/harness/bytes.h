// Spelling out the bytes of a file by hand, independently of the records that the programs use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

/// A number as 1, 2 or 4 bytes, low byte first.
inline std::string byte(std::uint64_t value) { return {static_cast<char>(value)}; }
inline std::string word(std::uint64_t value) { return byte(value) + byte(value >> 8U); }
inline std::string dword(std::uint64_t value) { return word(value) + word(value >> 16U); }

/// A run of 16-bit fields.
inline std::string words(const std::vector<std::uint64_t>& values) {
  std::string bytes;
  for (const std::uint64_t value : values) bytes += word(value);
  return bytes;
}

inline std::string zeros(std::size_t count) { return std::string(count, '\0'); }

/// A text, zero-filled to the width of its field.
inline std::string field(std::string_view text, std::size_t width) {
  return std::string(text).append(width - text.size(), '\0');
}

/// A text with its terminator.
inline std::string terminated(std::string_view text) { return field(text, text.size() + 1); }

/// A string heap that holds these texts, in this order, after its empty one.
inline std::string heap_of(const std::vector<std::string_view>& texts) {
  std::string heap = zeros(1);
  for (const std::string_view text : texts) heap += terminated(text);
  return heap;
}

inline std::uint32_t byte_at(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint8_t>(bytes.at(offset));
}
inline std::uint32_t word_at(std::string_view bytes, std::size_t offset) {
  return byte_at(bytes, offset) | byte_at(bytes, offset + 1) << 8U;
}
inline std::uint32_t dword_at(std::string_view bytes, std::size_t offset) {
  return word_at(bytes, offset) | word_at(bytes, offset + 2) << 16U;
}

/// The text that begins at an offset, up to its terminator.
inline std::string text_at(std::string_view bytes, std::size_t offset) {
  return std::string(bytes.substr(offset, bytes.find('\0', offset) - offset));
}

/// The bytes, with some of them overwritten.
inline std::string patched(std::string bytes, std::size_t offset, std::string_view patch) {
  return bytes.replace(offset, patch.size(), patch);
}

/// A text with DOS line ends.
inline std::string crlf(std::string_view text) {
  std::string converted;
  for (const char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

}  // namespace velmora::test
