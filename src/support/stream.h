// Buffered streams on the file layer, for files that are read or written from start to end.
// As text, reading drops every CR and ends at 0x1A, and writing turns LF into CR LF.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/file.h"
#include "support/format.h"

namespace velmora {

enum class StreamMode : u8 { kText, kBinary };

class InStream {
 public:
  /// Opens in compatibility mode.
  explicit InStream(std::string_view name, StreamMode mode = StreamMode::kText);
  /// Reads an open file: as text, unless it was opened binary.
  explicit InStream(File file);

  bool is_open() const { return static_cast<bool>(file_); }

  /// True when the input ended early, at a read error. Ask before trusting its end.
  bool failed() const { return failed_; }

  /// The next byte; none at the end.
  std::optional<char> peek() {
    if (next_ == buffer_.size() && !fill()) return std::nullopt;
    return buffer_[next_];
  }
  std::optional<char> get() {
    const std::optional<char> byte = peek();
    if (byte) ++next_;
    return byte;
  }

  /// The next line, with its LF if it has one. A line of more than `max_length` characters (the LF
  /// counted) comes in pieces. False at the end.
  bool read_line(std::string& line, std::size_t max_length = std::string::npos);

  /// As much as is at hand, valid until the next call; empty at the end.
  std::string_view read_block();

  /// Everything that is left.
  std::string read_rest();

 private:
  bool fill();

  File file_;
  bool text_;
  bool ended_ = false;
  bool failed_ = false;
  std::string buffer_;
  std::size_t next_ = 0;
};

/// The first write that fails is remembered, so it is enough to check `close`.
class OutStream {
 public:
  /// Creates or empties the file, in compatibility mode.
  explicit OutStream(std::string_view name, StreamMode mode = StreamMode::kText);
  /// Writes to an open file: as text, unless it was opened binary.
  explicit OutStream(File file);
  OutStream(OutStream&&) = default;
  ~OutStream() { flush(); }

  bool is_open() const { return static_cast<bool>(file_); }
  bool failed() const { return failed_; }

  void put(char c) {
    if (c == '\n' && !mode_.binary) buffer_ += '\r';
    buffer_ += c;
    if (buffer_.size() >= kBufferSize) flush();
  }
  void write(std::string_view text);
  void write(ConstBytes bytes) { write(text_of(bytes)); }

  template <class... Args>
  void print(Format<Args...> format, const Args&... args) {
    write(format_text(format, args...));
  }

  /// True when every byte has been written.
  [[nodiscard]] bool close();

 private:
  static constexpr std::size_t kBufferSize = 65536;

  void flush();

  File file_;
  HandleMode mode_;
  bool failed_ = false;
  std::string buffer_;
};

/// An `InStream` or `OutStream` on a file that is opened deny-none. Writing or appending creates a
/// file that is missing.
template <class Stream>
Stream fio_fopen_shared(std::string_view name, unsigned flags) {
  if ((flags & (kOpenWriteOnly | kOpenAppend)) != 0) flags |= kOpenCreate;
  return Stream(File(name, flags, kShareDenyNone));
}

}  // namespace velmora
