// A display file while it is being compiled. It is kept in memory until the source has been read to
// its end: jumps are filled in last, and a source that turns out to be refused costs no file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "display/codes.h"

namespace velmora::display {

class CompiledDisplay {
 public:
  std::string_view bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

  /// Makes room for what a source of this size is likely to give.
  void expect(std::size_t source_size) { bytes_.reserve(source_size + source_size / 4); }

  void put(char c) { bytes_ += c; }
  void write(std::string_view bytes) { bytes_ += bytes; }
  void patch(std::size_t offset, std::string_view bytes) {
    bytes_.replace(offset, bytes.size(), bytes);
  }

  /// Notes that what was written last is an attribute in the escaped form. The bytes alone cannot
  /// tell: another code's operands may look the same.
  void mark_escaped_attribute() { escaped_end_ = size(); }

  /// The byte of that attribute, as long as nothing has followed it.
  std::optional<u8> escaped_attribute() const {
    if (escaped_end_ != size()) return std::nullopt;
    return static_cast<u8>(bytes_.back());
  }

  /// Gives that attribute a new value. If this calls for the plain form, the file loses a byte.
  void revise_attribute(unsigned value) {
    if (value < kFirstPlainAttribute) {
      bytes_.back() = static_cast<char>(value);
      return;
    }
    bytes_.pop_back();
    bytes_.back() = plain_attribute(value);
    escaped_end_.reset();
  }

 private:
  std::string bytes_;
  std::optional<std::size_t> escaped_end_;
};

}  // namespace velmora::display
