#include "display/decompile.h"

#include <algorithm>
#include <charconv>

#include "ctlc/menu_cmd.h"
#include "display/code_reader.h"
#include "display/labels.h"
#include "support/strings.h"

namespace velmora::display {
namespace {

constexpr std::size_t kSplitColumn = 100;

constexpr std::size_t kJumpLength = kCodeGoto.size() + kJumpDigits;

/// The target of the jump whose code the bytes begin with.
std::size_t jump_target(std::string_view jump) {
  return static_cast<std::size_t>(parse_decimal(jump.substr(kCodeGoto.size(), kJumpDigits)));
}

bool is_sequence(const Code& code) {
  return code.kind == CodeKind::kToken && code.row->handler == Handler::kRepeatSeq;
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

/// A byte that the source holds as text and the compiler reads back as it is, or in a run.
bool written_as_text(char c) { return is_text(c) && c != '\r' && c != '\n'; }

bool is_comparison(char c) {
  const auto comparison = Comparison{static_cast<u8>(c)};
  return comparison >= Comparison::kGreater && comparison <= Comparison::kLessOrEqual;
}

/// How far into a code a source can put a label. The compiler writes a jump's digits at once.
std::size_t reach_for_labels(const Code& code) {
  const bool jump = code.kind == CodeKind::kToken && code.row->handler == Handler::kGoto;
  return jump ? code.row->code.size() + 1 : code.bytes.size();
}

/// What the source holds for the bytes at a position: one code, or text up to the next.
struct Item {
  const CodeWindow& window;
  std::optional<Code> code;    ///< none for text
  bool taken_with_raw;         ///< the board takes it with a byte before that begins no code
  bool after_open_keys;        ///< just after the keys of a key test that no blank ends
  std::size_t label_distance;  ///< from the item to the target of the next label

  std::string_view rest() const { return window.ahead(); }
  bool is(CodeKind kind) const { return code && code->kind == kind; }
  bool is_token(Handler handler) const {
    return is(CodeKind::kToken) && code->row->handler == handler;
  }
  bool is_access() const { return is_token(Handler::kAccess) || is_token(Handler::kAccessFile); }
  bool is_key_test() const { return is(CodeKind::kToken) && holds_keys(); }
  /// A key test, or the rest of its keys.
  bool holds_keys() const {
    return (is(CodeKind::kToken) || is(CodeKind::kRest)) &&
           (code->row->code == kCodeIfKeys || code->row->code == kCodeIfNotKeys);
  }
  std::string_view operands() const { return is(CodeKind::kToken) ? code->operands() : ""; }
  bool holds_label() const { return code && label_distance < reach_for_labels(*code); }
};

/// True when text begins with a run that the compiler would code, once the runs after it are
/// written out as text: the compiler codes the text up to the next bracket as one, and a run of
/// nothing comes to no text at all.
bool begins_run(const Item& text) {
  constexpr std::size_t kRepeatLength = 3;
  const std::string_view rest = text.rest();
  const char first = rest[0];
  std::size_t shown = 0;
  std::size_t at = 0;
  while (shown < kShortestRun) {
    if (at == text.label_distance) return false;  // a label's definition ends the text
    // Where the rest is not at hand yet, a number is the spelling that is right either way.
    if (at == rest.size()) return !text.window.holds_the_rest();
    const std::string_view next =
        rest.substr(at, std::min(text.label_distance - at, kRepeatLength));
    if (next[0] == first) {
      ++shown;
      ++at;
    } else if (next.size() == kRepeatLength && next[0] == DispOpRepeat &&
               (next[1] == first || (next[2] == '\0' && written_as_text(next[1])))) {
      shown += static_cast<u8>(next[2]);
      at += kRepeatLength;
    } else {
      return false;
    }
  }
  return true;
}

/// True where the usual spelling of an item would compile to other bytes, so that it is spelt as
/// its numbers. The cases go in the order in which the operator's page lists them.
bool spelt_as_numbers(const Item& item) {
  const std::string_view operands = item.operands();
  const std::string_view access = access_text(operands);
  // A byte that begins no code, what there is of a code that the file ends in the middle of, and
  // a jump whose target is not five digits.
  if (item.is(CodeKind::kRaw)) return true;
  // A level that would make another word, or no level test.
  if (item.is(CodeKind::kLevelTest) && !suffix_word(*item.code)) return true;
  // A privilege or a message attribute that the compiler would raise, or that ends a word.
  if ((item.is_token(Handler::kSetPriv) || item.is_token(Handler::kMsgAttr)) &&
      !stays_raised(operands[0])) {
    return true;
  }
  // An access text that the compiler would lower or end early, or that does not end in a blank.
  if (item.is_access() && (!std::ranges::all_of(access, stays_lowered) || access.empty() ||
                           operands.substr(access.size()) != " ")) {
    return true;
  }
  // A time test whose comparison is none of the six.
  if (item.is_token(Handler::kIfTime) && !is_comparison(operands[0])) return true;
  // The keys of a key test, with their blank or without it.
  if (item.is_key_test() && !operands.empty()) return true;
  // Keys or an access text past the most that a word holds, which the board reads on in.
  if (item.is(CodeKind::kRest)) return true;
  // A run of 26 and an attribute of 26, in either form, since the board stops reading there.
  if ((item.is_token(Handler::kRepeat) && operands[1] == kEndOfFile) ||
      (item.is(CodeKind::kAttribute) && item.code->bytes.back() == kEndOfFile)) {
    return true;
  }
  // A run of a byte that is no text of its own, or of a line end; and any run just after keys that
  // no blank ends, since the compiler may write the first byte of the text there as it is, and the
  // board would take a key or a blank with the keys.
  if (item.is_token(Handler::kRepeat) && (!written_as_text(operands[0]) || item.after_open_keys)) {
    return true;
  }
  // A byte of text among those that the board reads with one that begins no code, when it begins
  // a run, with the runs after it.
  if (!item.code && item.taken_with_raw && written_as_text(item.rest()[0]) && begins_run(item)) {
    return true;
  }
  // A code that a label falls inside.
  return item.holds_label();
}

class Decompiler {
 public:
  Decompiler(const JumpTable& jumps, bool split_lines, OutStream& output)
      : jumps_(jumps),
        next_place_(jumps.places().begin()),
        split_lines_(split_lines),
        output_(output) {}

  void write_file(CodeWindow window) {
    for (;;) {
      position_ = window.position();
      place_labels();
      if (window.ahead().empty()) return;
      if (split_lines_ && column_ >= kSplitColumn) {
        output_.write("[\n]");
        column_ = 1;
      }
      window.advance(write_item(window));
    }
  }

 private:
  /// Writes the definition of each label of the position. One whose target no item begins at,
  /// and that no code could hold, has no place in the source.
  void place_labels() {
    for (; next_place_ != places_end() && next_place_->first <= position_; ++next_place_) {
      if (next_place_->first != position_) continue;
      for (const JumpTable::Label& label : next_place_->second.labels) {
        print("[/L%d]", label.number);
      }
    }
  }

  /// Adds the words that define the labels due before the code's byte at this index.
  void add_labels(std::string& words, std::size_t index) {
    for (; next_place_ != places_end() && next_place_->first <= position_ + index; ++next_place_) {
      for (const JumpTable::Label& label : next_place_->second.labels) {
        words += format_text(" /L%d", label.number);
      }
    }
  }

  JumpTable::Places::const_iterator places_end() const { return jumps_.places().end(); }

  /// Returns the number of bytes taken.
  std::size_t write_item(const CodeWindow& window) {
    const std::string_view rest = window.ahead();
    const std::size_t label_distance =
        next_place_ == places_end() ? std::string_view::npos : next_place_->first - position_;
    const bool taken_with_raw = codes_.taken_with_raw(position_);
    Item item{window, std::nullopt, taken_with_raw, position_ == open_keys_end_, label_distance};
    if (!is_text(rest[0]) || codes_.reads_on_at(position_)) {
      item.code = codes_.read(position_, rest);
    }
    if (item.holds_keys() && !item.code->bytes.ends_with(' ')) {
      open_keys_end_ = position_ + item.code->bytes.size();
    }
    if (!item.code) {
      // Text that the board reads with a byte that begins no code is written a byte at a time.
      if (!spelt_as_numbers(item)) {
        return write_text(rest.substr(0, label_distance), taken_with_raw ? 1 : rest.size());
      }
      print("[%d]", static_cast<u8>(rest[0]));
      return 1;
    }
    if (spelt_as_numbers(item)) {
      write_numbers(item);
    } else {
      write_usual(*item.code);
    }
    return item.code->bytes.size();
  }

  /// Writes text up to the next code, or until a line has to be split, with no more than so many
  /// bytes that stand for themselves. Returns its length.
  std::size_t write_text(std::string_view text, std::size_t most_plain) {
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
    text = plain_text(text.substr(0, most_plain));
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

  void write_usual(const Code& code) {
    switch (code.kind) {
      case CodeKind::kAttribute: write(colour_bracket(static_cast<u8>(code.bytes.back()))); break;
      case CodeKind::kToken: write_token(code); break;
      case CodeKind::kLevelTest: print("[%s]", *suffix_word(code)); break;
      case CodeKind::kRaw:
      case CodeKind::kRest: break;  // always spelt as numbers
    }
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
      case Handler::kRepeat: write_repeated(token); break;
      case Handler::kGoto: write_goto(token); break;
      case Handler::kRepeatSeq: write_sequence(token); break;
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

  /// Spells a code so that each of its bytes compiles from a number: under its word where that
  /// writes its code alone and takes the rest as numbers, with a label among the numbers where
  /// one falls inside.
  void write_numbers(const Item& item) {
    const Code& code = *item.code;
    if (item.holds_label()) {
      write_around_labels(code);
    } else if (takes_numbers(code)) {
      write_bracket(code.row->name, code.operands());
    } else {
      write_bracket(std::to_string(static_cast<u8>(code.bytes[0])), code.bytes.substr(1));
    }
  }

  /// True for a code whose word writes its code alone, whole or cut short. The rest of a key test's
  /// keys has no word.
  static bool takes_numbers(const Code& code) {
    const TokenEntry* row = code.row;
    if (row == nullptr || code.kind == CodeKind::kRest) return false;
    return row->handler == Handler::kLocate || row->handler == Handler::kRepeat ||
           row->handler == Handler::kRepeatSeq || row->code == kCodeIfKeys ||
           row->code == kCodeIfNotKeys;
  }

  /// A label falls inside this code, as `[locate /here 5 10]` puts it. The code is spelt a byte at
  /// a time with the label's definition among the numbers; a jump keeps its target as a label.
  void write_around_labels(const Code& code) {
    std::string words;
    if (code.kind == CodeKind::kToken && code.row->handler == Handler::kGoto) {
      add_jump(words, code.bytes, 0);
    } else {
      add_numbers(words, code, 0);
    }
    write_words(words);
  }

  /// The board plays the bytes of a repeated sequence as codes, so the jumps among them keep their
  /// targets as labels.
  void write_sequence(const Code& sequence) {
    if (jumps_in_sequence(sequence).empty()) {
      write_bracket(sequence.row->name, sequence.operands());
      return;
    }
    std::string words = " repeatseq";
    add_numbers(words, sequence, sequence.row->code.size());
    write_words(words);
  }

  /// Writes words, each after a blank, in one bracket; or, where the compiler could not hold them
  /// all, in as many as it needs. Each bracket after the first begins with a number or a `goto`,
  /// so that a jump keeps its label beside it.
  void write_words(std::string_view words) {
    while (!words.empty()) {
      const std::size_t end =
          words.size() <= kLongestBracket + 1 ? words.size() : last_break(words);
      print("[%s]", words.substr(1, end - 1));
      words.remove_prefix(end);
    }
  }

  /// The blank before the last word that may begin a bracket, where the bracket before it holds
  /// no more than the compiler takes. Every code puts a number in front of each of its bytes, and
  /// one place has too few labels to fill a bracket between them.
  static std::size_t last_break(std::string_view words) {
    for (std::size_t blank = kLongestBracket + 1; blank != 0; --blank) {
      const std::string_view next = words.substr(blank + 1);
      if (words[blank] == ' ' && !next.empty() &&
          (is_digit(next[0]) || next.starts_with("goto "))) {
        return blank;
      }
    }
    return words.size();  // not reached: the compiler reports the bracket as too long
  }

  /// Adds the bytes of the code from the index on as numbers, with the definitions of the labels
  /// that fall among them. A jump among the bytes of a repeated sequence is `goto` and a label,
  /// unless a label falls among its digits.
  void add_numbers(std::string& words, const Code& code, std::size_t at) {
    const std::vector<std::size_t> jumps =
        is_sequence(code) ? jumps_in_sequence(code) : std::vector<std::size_t>{};
    auto next_jump = std::ranges::lower_bound(jumps, at);
    while (at != code.bytes.size()) {
      add_labels(words, at);
      if (next_jump != jumps.end() && *next_jump == at && !label_among_digits(at)) {
        add_jump(words, code.bytes.substr(at), at);
        at += kJumpLength;
      } else {
        words += format_text(" %u", static_cast<u8>(code.bytes[at]));
        ++at;
      }
      if (next_jump != jumps.end() && *next_jump < at) ++next_jump;
    }
  }

  /// Adds a jump that begins at the index of the code: `goto` and the label of its target, with
  /// the definitions of the labels that fall inside it where a source can put them.
  void add_jump(std::string& words, std::string_view jump, std::size_t at) {
    if (next_place_ != places_end() && next_place_->first == position_ + at + 1) {
      words += format_text(" %u", static_cast<u8>(jump[0]));
      add_labels(words, at + 1);
      words += format_text(" %u", static_cast<u8>(jump[1]));
    } else {
      words += " goto";
    }
    add_labels(words, at + kCodeGoto.size());
    words += " " + goto_label(position_ + at, jump_target(jump));
    std::string inside_target;  // no compiled file puts a label there
    add_labels(inside_target, at + kJumpLength - 1);
  }

  /// True when a label falls among the digits of a jump at the index of the code, after the first.
  bool label_among_digits(std::size_t at) const {
    const auto place = jumps_.places().upper_bound(position_ + at + kCodeGoto.size());
    return place != places_end() && place->first < position_ + at + kJumpLength;
  }

  /// The label of the jump at the offset. A target is unknown only when the file has changed
  /// since the first pass.
  std::string goto_label(std::size_t jump, std::size_t target) const {
    const std::optional<std::size_t> label = jumps_.label_of(jump, target);
    return label ? format_text("L%d", *label) : "Unknown";
  }

  void write_goto(const Code& jump) {
    print("[goto %s]", goto_label(position_, jump_target(jump.bytes)));
  }

  void write_menu_cmd(u16 code) {
    const std::string_view name = menu_cmd_name(code);
    print("[menu_cmd %s]", name.empty() ? std::to_string(code) : name);
  }

  /// The repeated byte written out as text, each `[` doubled.
  void write_repeated(const Code& repeat) {
    const char byte = repeat.operands()[0];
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
  JumpTable::Places::const_iterator
      next_place_;            ///< the first whose labels are still to be defined
  std::size_t position_ = 0;  ///< of the item being written
  CodeReader codes_;
  std::size_t open_keys_end_ = std::string_view::npos;  ///< of the last key test with no blank
  const OpIndex op_index_ = tok_init_op_index();
  bool split_lines_;
  OutStream& output_;
  std::size_t column_ = 0;  ///< true only while lines are split
  std::string repeated_;
  std::string bracket_;
};

}  // namespace

void JumpTable::add(std::size_t jump, std::size_t target) {
  Place& place = places_[target];
  // Every jump from before a place comes before every jump from after it.
  const bool from_before = jump < target;
  if (place.labels.empty() || (from_before && place.jumps_from_before == kMaxForwardReferences)) {
    place.labels.push_back({jump, labels_++});
    place.jumps_from_before = 0;
  }
  if (from_before) ++place.jumps_from_before;
}

std::optional<std::size_t> JumpTable::label_of(std::size_t jump, std::size_t target) const {
  const auto place = places_.find(target);
  if (place == places_.end()) return std::nullopt;
  const std::vector<Label>& labels = place->second.labels;
  if (jump >= target) return labels.front().number;  // defined already
  const auto after = std::ranges::upper_bound(labels, jump, {}, &Label::first_jump);
  if (after == labels.begin()) return std::nullopt;
  return std::prev(after)->number;
}

JumpTable build_jump_table(InStream& input) {
  JumpTable jumps;
  CodeReader codes;
  for (CodeWindow window(input); !window.ahead().empty();) {
    const std::string_view ahead = window.ahead();
    if (is_text(ahead[0]) && !codes.reads_on_at(window.position())) {
      window.advance(leading(ahead, [](char c) { return is_text(c); }).size());
      continue;
    }
    const Code code = codes.read(window.position(), ahead);
    if (code.kind == CodeKind::kToken && code.row->handler == Handler::kGoto) {
      jumps.add(window.position(), jump_target(code.bytes));
    } else if (is_sequence(code)) {
      for (const std::size_t jump : jumps_in_sequence(code)) {
        jumps.add(window.position() + jump, jump_target(code.bytes.substr(jump)));
      }
    }
    window.advance(code.bytes.size());
  }
  return jumps;
}

bool may_hold_jumps(InStream& input) {
  bool after_first = false;  // the block before ended in the code's first byte
  for (std::string_view block = input.read_block(); !block.empty(); block = input.read_block()) {
    if ((after_first && block.front() == kCodeGoto[1]) || block.find(kCodeGoto) != block.npos) {
      return true;
    }
    after_first = block.back() == kCodeGoto[0];
  }
  return false;
}

void decompile(InStream& input, const JumpTable& jumps, bool split_lines, OutStream& output) {
  Decompiler(jumps, split_lines, output).write_file(CodeWindow(input));
}

}  // namespace velmora::display
