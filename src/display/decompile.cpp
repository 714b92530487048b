#include "display/decompile.h"

#include <algorithm>
#include <charconv>

#include "ctlc/menu_cmd.h"
#include "display/code_reader.h"
#include "support/strings.h"

namespace velmora::display {
namespace {

constexpr std::size_t kSplitColumn = 100;

std::size_t jump_target(const Code& jump) {
  return static_cast<std::size_t>(parse_decimal(jump.operands()));
}

class Decompiler {
 public:
  Decompiler(const JumpTable& jumps, bool split_lines, OutStream& output)
      : jumps_(jumps), next_label_(jumps.begin()), split_lines_(split_lines), output_(output) {}

  void write_file(CodeWindow window) {
    for (;;) {
      const std::size_t label_distance = place_label(window.position()) - window.position();
      if (window.ahead().empty()) return;
      if (split_lines_ && column_ >= kSplitColumn) {
        output_.write("[\n]");
        column_ = 1;
      }
      window.advance(write_item(window.ahead(), label_distance));
    }
  }

 private:
  /// Writes the position's label, if it has one, and returns where the next is due. A label that
  /// was due inside a code has no place in the source.
  std::size_t place_label(std::size_t position) {
    for (; next_label_ != jumps_.end(); ++next_label_) {
      const auto [target, number] = *next_label_;
      if (target > position) return target;
      if (target == position) print("[/L%d]", number);
    }
    return std::string_view::npos;
  }

  /// Returns the number of bytes taken.
  std::size_t write_item(std::string_view rest, std::size_t label_distance) {
    if (is_text(rest[0])) return write_text(rest.substr(0, label_distance));
    const Code code = read_code(rest);
    switch (code.kind) {
      case CodeKind::kAttribute: write(colour_bracket(static_cast<u8>(code.bytes.back()))); break;
      case CodeKind::kToken: write_token(code); break;
      case CodeKind::kLevelTest:
        print("[%c%s]", to_lower(code.bytes[2]), find_level_suffix(code.bytes[1])->name);
        break;
      case CodeKind::kRaw: write_raw(code); break;
    }
    return code.bytes.size();
  }

  /// Writes text up to the next code, or until a line has to be split. Returns its length.
  std::size_t write_text(std::string_view text) {
    if (text[0] == '[') {
      write("[[");
      return 1;
    }
    if (split_lines_) text = text.substr(0, kSplitColumn - column_);
    text = leading(text, [](char c) { return is_text(c) && c != '['; });
    write(text);
    if (split_lines_) {
      if (const auto line_end = str_last_of(text, kLineEnd)) column_ = text.size() - *line_end - 1;
    }
    return text.size();
  }

  void write_token(const Code& token) {
    const std::string_view operands = token.operands();
    const auto byte = [&](std::size_t i) { return static_cast<u8>(operands[i]); };
    const std::string_view name = token.row->name;
    switch (token.row->handler) {
      case Handler::kLocate:
      case Handler::kTextSize: print("[%s %2d %2d]", name, byte(0), byte(1)); break;
      case Handler::kMenuCmd: write_menu_cmd(static_cast<u16>(byte(0) << 8U | byte(1))); break;
      case Handler::kAccess: print("[acs %s]", access_text(operands)); break;
      case Handler::kAccessFile: print("[acsfile %s]", access_text(operands)); break;
      case Handler::kSetPriv: print("[setpriv %c]", to_upper(operands[0])); break;
      case Handler::kMsgAttr: print("[msg_attr %c]", operands[0]); break;
      case Handler::kIfTime:
        print("[iftime %s %02d:%02d]", comparison_name(byte(0)), byte(1) - 1, byte(2) - 1);
        break;
      case Handler::kRepeat: write_repeated(operands[0], byte(1)); break;
      case Handler::kGoto: write_goto(jump_target(token)); break;
      default: write_bracket(name, operands); break;
    }
  }

  /// A word whose operands are decimal words of their own. A repeated sequence has a number for
  /// each of its bytes, so the bracket is made up in one buffer and written at once.
  void write_bracket(std::string_view name, std::string_view operands) {
    constexpr std::size_t kLongestOperand = 4;  // a blank and three digits
    bracket_.resize(name.size() + kLongestOperand * operands.size() + 2);
    char* end = bracket_.data();
    *end++ = '[';
    end = std::ranges::copy(name, end).out;
    for (const char byte : operands) {
      *end++ = ' ';
      end = std::to_chars(end, end + kLongestOperand, static_cast<u8>(byte)).ptr;
    }
    *end++ = ']';
    write(std::string_view(bracket_.data(), end));
  }

  /// What is no whole code is spelt so that it compiles to the same bytes.
  void write_raw(const Code& code) {
    const Handler handler = code.row != nullptr ? code.row->handler : Handler::kNone;
    if (handler == Handler::kLocate || handler == Handler::kRepeat ||
        handler == Handler::kRepeatSeq) {
      write_bracket(code.row->name, code.operands());
    } else {
      write_bracket(std::to_string(static_cast<u8>(code.bytes[0])), code.bytes.substr(1));
    }
  }

  /// A target is unknown only when the file has changed since the first pass.
  void write_goto(std::size_t target) {
    const auto label = jumps_.find(target);
    write(label == jumps_.end() ? "[goto Unknown]" : format_text("[goto L%d]", label->second));
  }

  void write_menu_cmd(u16 code) {
    const std::string_view name = menu_cmd_name(code);
    print("[menu_cmd %s]", name.empty() ? std::to_string(code) : name);
  }

  void write_repeated(char byte, std::size_t count) {
    repeated_.assign(byte == '[' ? 2 * count : count, byte);
    write(repeated_);
  }

  std::string comparison_name(u8 byte) const {
    const bool known = byte != 0 && Comparison{byte} <= Comparison::kLessOrEqual;
    return to_upper(tok_row(op_index_[known ? byte - 1U : 0]).name);
  }

  template <class... Values>
  void print(Format<Values...> format, const Values&... values) {
    write(format_text(format, values...));
  }

  void write(std::string_view source) {
    output_.write(source);
    column_ += source.size();
  }

  const JumpTable& jumps_;
  JumpTable::const_iterator next_label_;
  const OpIndex op_index_ = tok_init_op_index();
  bool split_lines_;
  OutStream& output_;
  std::size_t column_ = 0;  ///< true only while lines are split
  std::string repeated_;
  std::string bracket_;
};

}  // namespace

JumpTable build_jump_table(InStream& input) {
  JumpTable jumps;
  for (CodeWindow window(input); !window.ahead().empty();) {
    window.advance(leading(window.ahead(), [](char c) { return is_text(c); }).size());
    if (window.ahead().empty() || is_text(window.ahead()[0])) continue;
    const Code code = read_code(window.ahead());
    if (code.kind == CodeKind::kToken && code.row->handler == Handler::kGoto) {
      jumps.try_emplace(jump_target(code), jumps.size());
    }
    window.advance(code.bytes.size());
  }
  return jumps;
}

bool may_hold_jumps(InStream& input) {
  constexpr std::string_view kJumpCode = "\x0fV";
  bool after_first = false;  // the block before ended in the code's first byte
  for (std::string_view block = input.read_block(); !block.empty(); block = input.read_block()) {
    if ((after_first && block.front() == kJumpCode[1]) || block.find(kJumpCode) != block.npos) {
      return true;
    }
    after_first = block.back() == kJumpCode[0];
  }
  return false;
}

void decompile(InStream& input, const JumpTable& jumps, bool split_lines, OutStream& output) {
  Decompiler(jumps, split_lines, output).write_file(CodeWindow(input));
}

}  // namespace velmora::display
