#include "display/handlers.h"

#include "ctlc/menu_cmd.h"
#include "display/compile.h"
#include "support/path.h"
#include "support/strings.h"

namespace velmora::display {
namespace {

using Word = std::optional<std::string_view>;

void tok_write_code(const TokenEntry& row, CompiledDisplay& output, unsigned& attribute) {
  output.write(row.code);
  if (row.colour == kNoColour) return;
  attribute = static_cast<unsigned>(row.colour);
  output.mark_escaped_attribute();
}

/// Writes the token's code, and the low byte of each operand.
template <class... Operands>
void write_code(const TokenContext& token, Operands... operands) {
  CompiledDisplay& output = token.compilation.output;
  output.write(token.row.code);
  (output.put(static_cast<char>(operands)), ...);
}

// Colours

constexpr unsigned kBackgroundColours = 8;
constexpr unsigned kKeptByForeground = 0xF0;
constexpr unsigned kKeptByBackground = 0x8F;

unsigned colour_of_name(std::string_view name, ErrorTotal& errors) {
  const int row = tok_find_name(name);
  if (row != kNoRow && tok_row(row).colour != kNoColour) {
    return static_cast<unsigned>(tok_row(row).colour);
  }
  errors.report("    Invalid colour: `%s'\n", name);
  return kDefaultAttribute;
}

void set_attribute(Compilation& compilation, unsigned value) {
  compilation.attribute = value;
  write_attribute(compilation.output, value);
  if (value < kFirstPlainAttribute) compilation.output.mark_escaped_attribute();
}

void set_background(Compilation& compilation, unsigned colour) {
  set_attribute(compilation,
                (compilation.attribute & kKeptByBackground) + (colour << kBackgroundShift));
}

void compile_fg(Compilation& compilation, Word name) {
  if (!name) return;
  const unsigned colour = colour_of_name(*name, compilation.run.errors);
  set_attribute(compilation, (compilation.attribute & kKeptByForeground) + colour);
}

void compile_bg(Compilation& compilation, Word name) {
  if (name) set_background(compilation, colour_of_name(*name, compilation.run.errors));
}

/// Works the background into the colour code just written. Where there is none to take it, the
/// background gets a code of its own.
void compile_on(Compilation& compilation, WordSplitter& words) {
  CompiledDisplay& output = compilation.output;
  if (output.size() == 0) return;
  const Word name = words.next();
  if (!name) return;
  unsigned colour = colour_of_name(*name, compilation.run.errors);
  if (colour >= kBackgroundColours) {
    print("    Invalid background colour: %s\n", *name);
    colour -= kBackgroundColours;
  }
  if (const std::optional<u8> written = output.escaped_attribute()) {
    compilation.attribute = *written + (colour << kBackgroundShift);
    output.revise_attribute(compilation.attribute);
    compilation.labels.follow_shortened(output);
  } else {
    set_background(compilation, colour);
  }
}

// Comparisons

using enum Comparison;

/// By `op_id`, less one.
constexpr Comparison kComparisonOfWord[kOperatorCount] = {
    kGreater,         // gt
    kLess,            // lt
    kEqual,           // eq
    kNotEqual,        // ne
    kGreaterOrEqual,  // ge
    kLessOrEqual,     // le
    kGreater,         // above
    kLess,            // below
    kEqual,           // equal
    kNotEqual,        // unequal
    kNotEqual,        // notequal
    kGreaterOrEqual,  // ae
    kLessOrEqual,     // be
};

Comparison comparison_of(const TokenEntry& row) { return kComparisonOfWord[row.op_id - 1]; }

struct ComparisonRule {
  Comparison opposite;
  LevelTest test;
  bool strict;  ///< the test lets the level itself pass, so a second one must exclude it
  std::string_view key_code;
};

/// By `Comparison`, less one.
constexpr ComparisonRule kComparisonRules[] = {
    {kLessOrEqual, LevelTest::kLine, true, kCodeIfKeys},
    {kGreaterOrEqual, LevelTest::kBelow, true, kCodeIfNotKeys},
    {kNotEqual, LevelTest::kEqual, false, kCodeIfKeys},
    {kEqual, LevelTest::kExclude, false, kCodeIfNotKeys},
    {kLess, LevelTest::kLine, false, kCodeIfKeys},
    {kGreater, LevelTest::kBelow, false, kCodeIfNotKeys},
};

const ComparisonRule& rule_of(Comparison comparison) {
  return kComparisonRules[static_cast<std::size_t>(comparison) - 1];
}

enum class Action : u8 { kShow, kSkip, kQuit };

constexpr std::pair<std::string_view, Action> kActions[] = {
    {"see", Action::kShow},  {"show", Action::kShow},   {"line", Action::kShow},
    {"skip", Action::kSkip}, {"noshow", Action::kSkip}, {"quit", Action::kQuit},
    {"exit", Action::kQuit},
};

Action action_of(Word word) {
  if (!word) return Action::kShow;
  for (const auto& [name, action] : kActions) {
    if (name == *word) return action;
  }
  print("\a    Invalid action: `%s'\n", *word);
  return Action::kShow;
}

constexpr char kKeysMark = '/';

/// The keys of "level/keys".
std::string keys_of(std::string_view level) {
  std::string keys = to_upper(level.substr(std::min(level.find(kKeysMark), level.size())));
  std::erase_if(keys, [](char c) { return !is_upper(c) && (c < '1' || c > '8'); });
  return keys;
}

/// [op level[/keys] [action]]
void compile_comparison(const TokenContext& token) {
  const Word level = token.words.next();
  if (!level) return;
  const Action action = action_of(token.words.next());
  Comparison comparison = comparison_of(token.row);
  if (action == Action::kSkip) comparison = rule_of(comparison).opposite;
  const ComparisonRule& rule = rule_of(comparison);
  const bool test_quits = action == Action::kQuit && comparison == kLess;

  CompiledDisplay& output = token.compilation.output;
  if (const char letter = level->front(); letter != kKeysMark) {
    write_level_test(output, test_quits ? LevelTest::kFile : rule.test, letter);
    if (rule.strict && !test_quits) write_level_test(output, LevelTest::kExclude, letter);
  }
  if (const std::string keys = keys_of(*level); !keys.empty()) {
    output.write(rule.key_code);
    output.write(keys + ' ');
  }
  if (action == Action::kQuit && !test_quits) {
    output.write(kCodeQuit);
    output.write(kLineEnd);
  }
}

/// Takes a decimal number, which may have a sign, off the front of the text.
std::optional<u8> take_byte_value(std::string_view& text) {
  const std::size_t digits = text.starts_with('-') || text.starts_with('+') ? 1 : 0;
  const std::size_t end = std::min(text.find_first_not_of("0123456789", digits), text.size());
  if (end == digits) return std::nullopt;
  const auto value = static_cast<u8>(parse_decimal(text));
  text.remove_prefix(end);
  return value;
}

struct Time {
  u8 hour;
  u8 minute;
};

std::optional<Time> parse_time(std::string_view text) {
  const std::optional<u8> hour = take_byte_value(text);
  if (!hour || !text.starts_with(':')) return std::nullopt;
  text.remove_prefix(1);
  const std::optional<u8> minute = take_byte_value(text);
  if (!minute) return std::nullopt;
  return Time{*hour, *minute};
}

/// [iftime op hh:mm]
void compile_iftime(const TokenContext& token) {
  ErrorTotal& errors = token.compilation.run.errors;
  const std::string_view name = token.words.next().value_or("");
  const int row = tok_find_name(name);
  if (row == kNoRow || tok_row(row).op_id == 0) {
    errors.report("\a    Invalid time token: `%s'!\n", name);
    token.words.next();  // the time, which is no label
    return;
  }
  const std::string_view text = token.words.next().value_or("");
  if (const std::optional<Time> time = parse_time(text)) {
    write_code(token, comparison_of(tok_row(row)), time->hour + 1, time->minute + 1);
  } else {
    errors.report("\a    Invalid time format: `%s'!\n", text);
  }
}

// Other operands

void compile_letter(const TokenContext& token) {
  if (const Word word = token.words.next()) write_code(token, to_upper(word->front()));
}

void compile_menu_cmd(const TokenContext& token) {
  const Word word = token.words.next();
  if (!word) return;
  const bool numbered = is_digit(word->front());
  const u16 code = numbered ? static_cast<u16>(parse_decimal(*word)) : menu_cmd_code(*word);
  if (!numbered && code == 0) print("\a    Invalid menu command: `%s'!\n", *word);
  write_code(token, code >> 8U, code);
}

void compile_access(const TokenContext& token) {
  const Word text = token.words.next(WordSplitter::Comma::kBelongsToWord);
  if (!text) return;
  write_code(token);
  token.compilation.output.write(*text);
  token.compilation.output.put(' ');
}

void compile_textsize(const TokenContext& token) {
  constexpr std::string_view kNotGiven = "-1";
  const i64 width = parse_decimal(token.words.next().value_or(kNotGiven));
  const i64 height = parse_decimal(token.words.next().value_or(kNotGiven));
  write_code(token, width, height);
}

// Labels and other files

void compile_goto(const TokenContext& token) {
  write_code(token);
  token.compilation.labels.set_goto_pending(true);
}

void compile_label(Compilation& compilation, Word name) {
  if (name) compilation.labels.label_use(*name, LabelUse::kDefinition, compilation.output);
}

std::optional<FileName> take_file_name(WordSplitter& words) {
  const Word name = words.next();
  if (!name) return std::nullopt;
  return FileName{std::string(words.as_typed(*name)), std::string(*name)};
}

/// A relative name starts at the directory of the file that includes it.
void include_file(const TokenContext& token) {
  std::optional<FileName> name = take_file_name(token.words);
  if (!name) return;
  if (!path_is_absolute(name->path) && str_last_of(token.source.path, dos::kSeparators)) {
    name->path.insert(0, path_directory(token.source.path));
    name->shown.insert(0, path_directory(token.source.shown));
  }
  compile_include(token.compilation, *name);
}

void copy_file(const TokenContext& token) {
  compile_copy(token.compilation, take_file_name(token.words).value_or(FileName{}));
}

}  // namespace

void compile_token(const TokenContext& token) {
  Compilation& compilation = token.compilation;
  unsigned& current = compilation.attribute;
  unsigned& saved = compilation.run.saved_attribute;
  switch (token.row.handler) {
    case Handler::kNone:
    case Handler::kRepeat:  // the operands of these three follow as words of their own
    case Handler::kRepeatSeq:
    case Handler::kLocate: tok_write_code(token.row, compilation.output, current); break;
    case Handler::kOn: compile_on(compilation, token.words); break;
    case Handler::kFg: compile_fg(compilation, token.words.next()); break;
    case Handler::kBg: compile_bg(compilation, token.words.next()); break;
    case Handler::kBright: set_attribute(compilation, current | kBrightBit); break;
    case Handler::kDim: set_attribute(compilation, current & ~kBrightBit); break;
    case Handler::kSteady: set_attribute(compilation, current); break;
    case Handler::kSave: saved = current; break;
    case Handler::kRestore: current = saved; break;
    case Handler::kLoad: set_attribute(compilation, saved); break;
    case Handler::kComparison: compile_comparison(token); break;
    case Handler::kIfTime: compile_iftime(token); break;
    case Handler::kSetPriv:
    case Handler::kMsgAttr: compile_letter(token); break;
    case Handler::kMenuCmd: compile_menu_cmd(token); break;
    case Handler::kAccess:
    case Handler::kAccessFile: compile_access(token); break;
    case Handler::kTextSize: compile_textsize(token); break;
    case Handler::kGoto: compile_goto(token); break;
    case Handler::kLabel: compile_label(compilation, token.words.next()); break;
    case Handler::kInclude: include_file(token); break;
    case Handler::kCopy: copy_file(token); break;
    case Handler::kComment: token.words.finish(); break;
  }
}

}  // namespace velmora::display
