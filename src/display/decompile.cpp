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

// The compiler lower-cases a bracket and splits it into words. These say which bytes of an
// operand come back the same from a word of the source.

bool stays_in_word(char c) { return static_cast<u8>(c) > ' ' && c != ';' && c != ',' && c != ']'; }

/// The compiler keeps an access test's text as it was lowered.
bool stays_lowered(char c) { return (stays_in_word(c) || c == ',') && !is_upper(c); }

/// The compiler raises the letter of a privilege, an attribute or a level test again.
bool stays_raised(char c) { return stays_in_word(c) && !is_lower(c); }

/// A level test spelt with its suffix, as in `sbelow`, when the compiler reads that back to the
/// same bytes. `1file` is a word of its own, and a word may not begin with a label's mark.
std::optional<std::string> suffix_word(const Code& test) {
  const char level = test.bytes[2];
  if (!stays_raised(level) || level == '[' || level == '/') return std::nullopt;
  std::string word = to_lower(level) + std::string(find_level_suffix(test.bytes[1])->name);
  if (const int row = tok_find_name(word); row != kNoRow && tok_row(row).code != test.bytes) {
    return std::nullopt;
  }
  return word;
}

/// False for a token whose usual spelling would compile to other bytes.
bool spelt_as_token(const Code& token) {
  const std::string_view operands = token.operands();
  switch (token.row->handler) {
    case Handler::kAccess:
    case Handler::kAccessFile: {
      const std::string_view text = access_text(operands);
      return !text.empty() && operands.substr(text.size()) == " " &&
             std::ranges::all_of(text, stays_lowered);
    }
    case Handler::kSetPriv:
    case Handler::kMsgAttr: return stays_raised(operands[0]);
    case Handler::kIfTime: {
      const auto comparison = Comparison{static_cast<u8>(operands[0])};
      return comparison >= Comparison::kGreater && comparison <= Comparison::kLessOrEqual;
    }
    default: return true;
  }
}

class Decompiler {
 public:
  Decompiler(const JumpTable& jumps, bool split_lines, OutStream& output)
      : jumps_(jumps), next_label_(jumps.begin()), split_lines_(split_lines), output_(output) {}

  void write_file(CodeWindow window) {
    for (;;) {
      position_ = window.position();
      place_labels();
      if (window.ahead().empty()) return;
      if (split_lines_ && column_ >= kSplitColumn) {
        output_.write("[\n]");
        column_ = 1;
      }
      window.advance(write_item(window.ahead()));
    }
  }

 private:
  /// Writes the definition of each label of the position. One whose target no item begins at,
  /// and that no code could hold, has no place in the source.
  void place_labels() {
    for (; next_label_ != jumps_.end() && next_label_->first <= position_; ++next_label_) {
      if (next_label_->first == position_) print("[/L%d]", next_label_->second);
    }
  }

  /// Adds the words that define the labels due before the code's byte at this index.
  void add_labels(std::string& words, std::size_t index) {
    for (; next_label_ != jumps_.end() && next_label_->first <= position_ + index; ++next_label_) {
      words += format_text(" /L%d", next_label_->second);
    }
  }

  /// Returns the number of bytes taken.
  std::size_t write_item(std::string_view rest) {
    const std::size_t label_distance =
        next_label_ == jumps_.end() ? std::string_view::npos : next_label_->first - position_;
    if (is_text(rest[0])) {
      const bool first_of_run = after_raw_ && first_run(rest).size() >= kShortestRun;
      after_raw_ = false;
      // The board reads the byte after one that began no code as that code's second, so it must
      // stay a byte of its own: the compiler would make a repeat code of a run that it begins.
      if (first_of_run && rest[0] != '\r' && rest[0] != '\n') {
        print("[%d]", static_cast<u8>(rest[0]));
        return 1;
      }
      return write_text(rest.substr(0, label_distance));
    }
    const Code code = read_code(rest);
    if (label_distance < reach_for_labels(code)) {
      write_around_labels(code);
      return code.bytes.size();
    }
    switch (code.kind) {
      case CodeKind::kAttribute: write(colour_bracket(static_cast<u8>(code.bytes.back()))); break;
      case CodeKind::kToken: write_token(code); break;
      case CodeKind::kLevelTest: write_level_test(code); break;
      case CodeKind::kRaw: write_raw(code); break;
    }
    after_raw_ = code.kind == CodeKind::kRaw;
    return code.bytes.size();
  }

  /// Writes text up to the next code, or until a line has to be split. Returns its length.
  std::size_t write_text(std::string_view text) {
    if (text.starts_with('[')) {
      write("[[");
      return 1;
    }
    if (text.starts_with(kLineEnd)) {  // also where a split line would part the pair
      write(kLineEnd);
      column_ = 0;
      return kLineEnd.size();
    }
    // The compiler reads a line end from either byte, and drops a carriage return.
    if (text.starts_with('\r')) {
      write("[cr]");
      return 1;
    }
    if (text.starts_with('\n')) {
      write("[lf]");
      return 1;
    }
    if (split_lines_) text = text.substr(0, kSplitColumn - column_);
    text = plain_text(text);
    write(text);
    if (split_lines_) {
      if (const auto line_end = str_last_of(text, kLineEnd)) column_ = text.size() - *line_end - 1;
    }
    return text.size();
  }

  /// The text before the first byte that is spelt otherwise: a `[`, a byte of a line end that is
  /// not half of a pair, or one that is no text.
  static std::string_view plain_text(std::string_view text) {
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
      const char c = text[end];
      if (c == '\r' && text.substr(end + 1).starts_with('\n')) {
        ++end;
      } else if (!is_text(c) || c == '[' || c == '\r' || c == '\n') {
        break;
      }
    }
    return text.substr(0, end);
  }

  void write_token(const Code& token) {
    if (!spelt_as_token(token)) {
      write_numbers(token);
      return;
    }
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
      case Handler::kRepeat: write_repeated(token); break;
      case Handler::kGoto: write_goto(token); break;
      default: write_bracket(name, operands); break;
    }
  }

  void write_level_test(const Code& test) {
    if (const std::optional<std::string> word = suffix_word(test)) {
      print("[%s]", *word);
    } else {
      write_numbers(test);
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

  /// Spells every byte of a code as a number, which compiles to that byte.
  void write_numbers(const Code& code) {
    write_bracket(std::to_string(static_cast<u8>(code.bytes[0])), code.bytes.substr(1));
  }

  /// What is no whole code is spelt so that it compiles to the same bytes.
  void write_raw(const Code& code) {
    const Handler handler = code.row != nullptr ? code.row->handler : Handler::kNone;
    if (handler == Handler::kLocate || handler == Handler::kRepeat ||
        handler == Handler::kRepeatSeq) {
      write_bracket(code.row->name, code.operands());
    } else {
      write_numbers(code);
    }
  }

  /// How far into a code a source can put a label. The compiler writes a jump's digits at once.
  static std::size_t reach_for_labels(const Code& code) {
    return is_jump(code) ? code.row->code.size() + 1 : code.bytes.size();
  }

  static bool is_jump(const Code& code) {
    return code.kind == CodeKind::kToken && code.row->handler == Handler::kGoto;
  }

  /// A label falls inside this code, as `[locate /here 5 10]` puts it. The code is spelt a byte at
  /// a time with the label's definition among the numbers; a jump keeps its target as a label.
  void write_around_labels(const Code& code) {
    const bool jump = is_jump(code);
    const std::size_t numbered = jump ? code.row->code.size() : code.bytes.size();
    std::string words;
    std::size_t at = 0;
    if (jump && next_label_->first != position_ + 1) {
      words = " goto";
      at = numbered;
    }
    for (; at != numbered; ++at) {
      add_labels(words, at);
      words += format_text(" %u", static_cast<u8>(code.bytes[at]));
    }
    if (jump) {
      add_labels(words, numbered);
      words += " " + goto_label(jump_target(code));
      std::string inside_target;  // no compiled file puts a label there
      add_labels(inside_target, code.bytes.size() - 1);
    }
    print("[%s]", std::string_view(words).substr(1));
  }

  /// A target is unknown only when the file has changed since the first pass.
  std::string goto_label(std::size_t target) const {
    const auto label = jumps_.find(target);
    return label == jumps_.end() ? "Unknown" : format_text("L%d", label->second);
  }

  void write_goto(const Code& jump) { print("[goto %s]", goto_label(jump_target(jump))); }

  void write_menu_cmd(u16 code) {
    const std::string_view name = menu_cmd_name(code);
    print("[menu_cmd %s]", name.empty() ? std::to_string(code) : name);
  }

  /// The repeated byte is written out as text where the compiler reads that back as the same
  /// bytes. Not after a byte that began no code: the text would take the place of the repeat's
  /// code after it, and could make a code of the two. Nor a byte that is no text of its own.
  void write_repeated(const Code& repeat) {
    const char byte = repeat.operands()[0];
    if (after_raw_ || !is_text(byte) || byte == '\r' || byte == '\n') {
      write_bracket(repeat.row->name, repeat.operands());
      return;
    }
    const auto count = static_cast<u8>(repeat.operands()[1]);
    repeated_.assign(byte == '[' ? 2 * count : count, byte);
    write(repeated_);
  }

  std::string comparison_name(u8 byte) const {
    return to_upper(tok_row(op_index_[byte - 1U]).name);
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
  JumpTable::const_iterator next_label_;  ///< the first whose definition is still to be written
  std::size_t position_ = 0;              ///< of the item being written
  bool after_raw_ = false;                ///< the last item was a byte that began no code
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
