#include "support/stream.h"

namespace velmora {
namespace {

constexpr std::size_t kReadSize = 65536;
constexpr char kEndOfText = '\x1a';

File open_for_stream(std::string_view name, unsigned flags, StreamMode mode) {
  return {name, flags | (mode == StreamMode::kBinary ? kOpenBinary : kOpenText),
          kShareCompatibility};
}

}  // namespace

InStream::InStream(std::string_view name, StreamMode mode)
    : InStream(open_for_stream(name, kOpenReadOnly, mode)) {}

InStream::InStream(File file) : file_(std::move(file)), text_(!dosio_mode(file_.handle()).binary) {}

bool InStream::fill() {
  buffer_.clear();
  next_ = 0;
  while (buffer_.empty() && !ended_) {
    buffer_.resize(kReadSize);
    const i64 count = fio_read(file_.handle(), bytes_of(buffer_));
    failed_ = count < 0;
    ended_ = count < std::ssize(buffer_);
    buffer_.resize(failed_ ? 0 : static_cast<std::size_t>(count));
    if (!text_) continue;
    if (const std::size_t end = buffer_.find(kEndOfText); end != std::string::npos) {
      buffer_.resize(end);
      ended_ = true;
    }
    std::erase(buffer_, '\r');
  }
  return !buffer_.empty();
}

bool InStream::read_line(std::string& line, std::size_t max_length) {
  line.clear();
  while (line.size() < max_length && !line.ends_with('\n') && peek()) {
    std::string_view piece = std::string_view(buffer_).substr(next_, max_length - line.size());
    if (const std::size_t end = piece.find('\n'); end != std::string_view::npos) {
      piece = piece.substr(0, end + 1);
    }
    line += piece;
    next_ += piece.size();
  }
  return !line.empty();
}

std::string_view InStream::read_block() {
  if (!peek()) return {};
  return std::string_view(buffer_).substr(std::exchange(next_, buffer_.size()));
}

std::string InStream::read_rest() {
  std::string content;
  while (peek()) content += read_block();
  return content;
}

OutStream::OutStream(std::string_view name, StreamMode mode)
    : OutStream(open_for_stream(name, kOpenWriteOnly | kOpenCreate | kOpenTruncate, mode)) {}

OutStream::OutStream(File file) : file_(std::move(file)), mode_(dosio_mode(file_.handle())) {}

void OutStream::write(std::string_view text) {
  while (!mode_.binary) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) break;
    buffer_.append(text.substr(0, end)).append("\r\n");
    text.remove_prefix(end + 1);
  }
  buffer_ += text;
  if (buffer_.size() >= kBufferSize) flush();
}

void OutStream::flush() {
  if (!buffer_.empty() && !failed_) {
    // Another process may have appended since we last did.
    failed_ = (mode_.append && file_.seek_end() < 0) || !file_.write_all(bytes_of(buffer_));
  }
  buffer_.clear();
}

bool OutStream::close() {
  flush();
  return file_.close() && !failed_;
}

}  // namespace velmora
