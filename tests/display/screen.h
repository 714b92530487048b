// What the board makes of a compiled display file, item by item: each character with the place and
// the colour it is shown in, each move of the cursor, each value and command, each jump by the item
// that it lands on. Two files that the board shows alike give the same marks, whatever form their
// colours and runs take. This model is written from the format alone, apart from the programs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/format.h"

namespace velmora::test {

class Screen {
 public:
  /// The board reads the file up to the byte 26, wherever it stands.
  explicit Screen(std::string_view file)
      : file_(file.substr(0, file.find(static_cast<char>(kEndOfFile)))) {
    play(file_, true);
    item_marks_[file_.size()] = marks_.size();
    for (const auto& [mark, target] : jumps_) {
      const auto item = item_marks_.find(target);
      marks_[mark] +=
          item == item_marks_.end() ? " to no item" : format_text(" to mark %u", item->second);
    }
  }

  const std::vector<std::string>& marks() const { return marks_; }

 private:
  using Byte = std::uint8_t;

  static constexpr Byte kEscapedAttribute = 0x10;
  static constexpr Byte kEndOfFile = 0x1a;

  /// Takes the next byte; 0 when the bytes have run out.
  static Byte take(std::string_view& bytes) {
    if (bytes.empty()) return 0;
    const auto next = static_cast<Byte>(bytes.front());
    bytes.remove_prefix(1);
    return next;
  }

  static std::string take_text(std::string_view& bytes, std::size_t count) {
    const std::string_view taken = bytes.substr(0, count);
    bytes.remove_prefix(taken.size());
    return std::string(taken);
  }

  /// An access text: the characters from 0x21 to 0x7F, and the byte that ends it.
  static void take_access_text(std::string_view& bytes) {
    std::size_t length = 0;
    const auto in_text = [&](std::size_t at) { return bytes[at] > 0x20 && bytes[at] < 0x7F + 1; };
    while (length < bytes.size() && in_text(length)) ++length;
    take_text(bytes, length < bytes.size() ? length + 1 : length);
  }

  /// A list of keys, each a capital or a digit from 1 to 8, and the blank that ends it. A byte that
  /// is no key ends the list as well, and stays.
  static void take_keys(std::string_view& bytes) {
    const std::size_t keys = bytes.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ12345678");
    take_text(bytes, keys != bytes.npos && bytes[keys] == ' ' ? keys + 1 : keys);
  }

  /// Plays codes in order. Only the file's own items can be jumped to, not those of a sequence.
  void play(std::string_view codes, bool whole_file) {
    while (!codes.empty()) {
      if (whole_file) item_marks_[file_.size() - codes.size()] = marks_.size();
      const std::string_view item = codes;
      const Byte first = take(codes);
      if (first >= 0x20 || first == '\t' || first == '\r' || first == '\n') {
        show(first);
      } else if (first == 0x19) {
        const Byte repeated = take(codes);
        for (Byte count = take(codes); count != 0; --count) show(repeated);
      } else if (first == 0x16) {
        screen_code(codes);
      } else if (first == 0x0F && codes.starts_with('V')) {
        take(codes);
        jump(take_text(codes, 5));
      } else {
        board_code(first, codes);
        mark("code " + hex(item.substr(0, item.size() - codes.size())));
      }
    }
  }

  void screen_code(std::string_view& codes) {
    const Byte code = take(codes);
    switch (code) {
      case 0x01: {
        Byte form = take(codes);
        if (form == kEscapedAttribute) form = take(codes);
        attribute_ = form & 0x7F;
        blink_ = false;  // a fresh attribute ends blinking
        mark(format_text("attribute %u", attribute_));
        return;
      }
      case 0x02: blink_ = true; break;
      case 0x03: --row_; break;
      case 0x04: ++row_; break;
      case 0x05: --column_; break;
      case 0x06: ++column_; break;
      case 0x08:
        row_ = take(codes);
        column_ = take(codes);
        break;
      case 0x19: {
        const Byte length = take(codes);
        const std::string sequence = take_text(codes, length);
        for (Byte count = take(codes); count != 0; --count) play(sequence, false);
        return;
      }
      default: break;
    }
    mark(format_text("screen %u", code));
  }

  /// Takes the operands of a code that is no text and no screen code.
  void board_code(Byte first, std::string_view& codes) {
    switch (first) {
      case 0x06: take(codes); return;
      case 0x0F: take(codes); return;
      case 0x10: {
        const Byte form = take(codes);
        if (std::string_view("BQFLX").find(static_cast<char>(form)) != std::string_view::npos) {
          take(codes);
        } else if (form == 'a' || form == 'f') {
          take_access_text(codes);
        }
        return;
      }
      case 0x17: extended_code(codes); return;
      default: return;  // a code of one byte
    }
  }

  void extended_code(std::string_view& codes) {
    const Byte group = take(codes);
    const std::string_view with_one_more =
        "\x02\x06\x0e\x48\x49\x4e\x54\x58\x63\x6a\x6c\x70\x79\x73";
    if (with_one_more.find(static_cast<char>(group)) != std::string_view::npos) {
      take(codes);
    } else if (group == 0x67 || group == 0x72) {
      take_text(codes, 2);
    } else if (group == 0x74) {
      take_text(codes, 3);
    } else if (group == 0x0D) {
      const Byte area = take(codes);
      if (area == 'a' || area == 'i' || area == 'n' || area == 'B') take(codes);
    } else if (group == 0x6B) {
      const Byte test = take(codes);
      if (test == 'I' || test == 'N') take_keys(codes);
    }
  }

  /// Marked by where it lands, for a change of length before it moves its target.
  void jump(const std::string& digits) {
    const bool number = digits.size() == 5 && digits.find_first_not_of("0123456789") == digits.npos;
    if (number) jumps_[marks_.size()] = std::stoul(digits);
    mark(number ? "jump" : "jump to " + digits);
  }

  void show(Byte c) {
    if (c == '\r') {
      column_ = 1;
      mark("return");
    } else if (c == '\n') {
      ++row_;
      mark("line feed");
    } else {
      mark(format_text("'%c'", static_cast<char>(c)));
      ++column_;
    }
  }

  void mark(const std::string& what) {
    marks_.push_back(format_text("%s at %d,%d in %u%s", what, row_, column_, attribute_,
                                 blink_ ? " blinking" : ""));
  }

  static std::string hex(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) text += format_text("%02X ", static_cast<Byte>(c));
    return text;
  }

  std::string_view file_;
  std::vector<std::string> marks_;
  std::map<std::size_t, std::size_t> item_marks_;  ///< the first mark of the item at each offset
  std::map<std::size_t, std::size_t> jumps_;       ///< the target of the jump of each mark
  int row_ = 1;
  int column_ = 1;
  unsigned attribute_ = 7;
  bool blink_ = false;
};

}  // namespace velmora::test
