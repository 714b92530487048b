// The texts of one menu, one area or the access classes, as they follow the records on disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/record.h"

namespace velmora::ctlc {

/// Offset 0 is the empty string. Every text is stored anew, an empty one too.
class StringHeap {
 public:
  explicit StringHeap(u16 capacity) : capacity_(capacity) {}

  /// The text's offset; none, and nothing is stored, when it does not fit with its terminator.
  [[nodiscard]] std::optional<u16> add(std::string_view text) {
    if (bytes_.size() + text.size() >= capacity_) return std::nullopt;
    const u16 offset = size();
    bytes_.append(text).push_back('\0');
    return offset;
  }

  /// Valid until the next `add`.
  std::string_view text(u16 offset) const {
    return until_nul(std::string_view(bytes_).substr(offset));
  }

  /// Ends a stored text one character earlier, if it ends in `c`. The heap keeps its size.
  void strip_trailing(u16 offset, char c) {
    if (text(offset).ends_with(c)) bytes_[offset + text(offset).size() - 1] = '\0';
  }

  u16 capacity() const { return capacity_; }
  u16 size() const { return static_cast<u16>(bytes_.size()); }
  ConstBytes bytes() const { return bytes_of(bytes_); }

 private:
  u16 capacity_;
  std::string bytes_ = std::string(1, '\0');
};

}  // namespace velmora::ctlc
