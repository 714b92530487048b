#include <gmock/gmock.h>

#include <algorithm>
#include <random>
#include <set>

#include "display/token_table.h"
#include "harness/process.h"
#include "harness/temp_drive.h"
#include "screen.h"
#include "support/format.h"

namespace velmora::test {
namespace {

using namespace std::literals;
using ::testing::EndsWith;

/// The choices of a writer of random files, which a seed repeats.
class Dice {
 public:
  explicit Dice(unsigned seed) : random_(seed) {}

  std::size_t below(std::size_t limit) { return random_() % limit; }
  char one_of(std::string_view choices) { return choices[below(choices.size())]; }
  std::string letters(std::string_view choices, std::size_t count) {
    std::string text;
    for (; count != 0; --count) text += one_of(choices);
    return text;
  }

  /// Mostly a short length, but at times one about the most that a word of the source holds, or
  /// well past it, and now and then one within a byte or two of it.
  std::size_t length_past(std::size_t most) {
    switch (below(8)) {
      case 0: return most - 2 + below(4);
      case 1:
      case 2: return most - 8 + below(140);
      default: return 1 + below(8);
    }
  }

 private:
  std::mt19937 random_;
};

/// Writes display sources of every kind of word, with text, runs and jumps between them.
class Author : Dice {
 public:
  using Dice::Dice;

  std::string source() {
    defined_.clear();
    used_.clear();
    std::string source;
    for (std::size_t pieces = 1 + below(40); pieces != 0; --pieces) source += piece();
    for (const std::string& label : used_) {
      if (!defined_.contains(label)) source += "[/" + label + "]";
    }
    return source;
  }

 private:
  std::string piece() {
    switch (below(17)) {
      case 0:
      case 1: return text();
      case 2: return pick({"[cr]", "[lf]", "[13]", "[10]", "[cr][lf]", "\n", "[[cls]"});
      case 3: return "[" + plain_word() + "]";
      case 4: return colour();
      case 5: return numbers();
      case 6:
        return format_text("[%c%s]", one_of("abnqsz19#_"),
                           pick({"below", "equal", "file", "line", "xclude"}));
      case 7: return comparison();
      case 8: return format_text("[iftime %s %u:%02u]", operator_word(), below(24), below(60));
      case 9:
        return format_text("[%s %s]", pick({"setpriv", "msg_attr"}),
                           pick({"twit", "sysop", "private", "5", "Q"}));
      case 10:
        return below(2) ? format_text("[menu_cmd %s]",
                                      pick({"msg_reply", "xtern_os2", "goodbye", "file_tag"}))
                        : format_text("[menu_cmd %u]", below(65536));
      case 11:
        return format_text("[%s %s]", pick({"acs", "accessfile"}),
                           letters(below(4) == 0 ? "a" : "abcXYZ,/1#", length_past(119)));
      case 12:
        return format_text("[%s %u %u]", pick({"locate", "textsize", "repeat"}), below(256),
                           below(256));
      case 13:
        return pick({"[repeatseq 2 up", "[repeatseq 1 65", "[repeatseq 3 97 98 99"}) +
               format_text(" %u]", below(256));
      case 14: return below(8) == 0 ? jumps_to_one_place() : jump();
      case 15: return format_text("[locate /%s %u %u]", define(), below(256), below(256));
      default: return pick({"[comment all of this]", "[addr]", "[ofs][]", "[\n]"});
    }
  }

  std::string text() {
    if (below(4) == 0) return std::string(1 + below(300), one_of("-= x\xdb"));
    return letters("abcXYZ019 ,;]/\t\xb0\xe9", 1 + below(20)) + (below(3) == 0 ? "[[" : "");
  }

  std::string plain_word() {
    for (;;) {
      const display::TokenEntry& row = display::kTokenTable[below(display::kTokenTable.size() - 1)];
      // A key test reads the keys that follow it, up to a blank: they come with a comparison.
      const bool reads_keys = row.name == "ifkey" || row.name == "ifnotkey" || row.name == "notkey";
      if (!row.code.empty() && row.handler == display::Handler::kNone && !reads_keys) {
        return std::string(row.name);
      }
    }
  }

  std::string colour() {
    const char* const colours[] = {"black",     "blue",   "green", "cyan",     "red",
                                   "magenta",   "brown",  "gray",  "darkgray", "lightgray",
                                   "lightblue", "yellow", "white"};
    const std::string name = colours[below(std::size(colours))];
    switch (below(5)) {
      case 0: return "[" + name + "]";
      case 1: return "[" + name + " on " + colours[below(7)] + "]";
      case 2: return "[" + std::string(pick({"fg", "bg"})) + " " + name + "]";
      case 3: return pick({"[bright]", "[dim]", "[steady]", "[save]", "[restore]", "[load]"});
      default: return "[blink]";
    }
  }

  /// Bytes that the following text may join into codes: those whose every form the format
  /// gives, and those that begin none. None ends the file for the board.
  std::string numbers() {
    constexpr std::string_view kFirstBytes = "\x00\x01\x0b\x0e\x10\x10\x10\x12\x19\x19\x1b"sv;
    std::string words;
    for (std::size_t count = 1 + below(4); count != 0; --count) {
      const std::size_t value =
          below(2) ? 0x20 + below(0xe0) : static_cast<unsigned char>(one_of(kFirstBytes));
      words += format_text(" %u", value);
    }
    return "[" + words.substr(1) + "]";
  }

  std::string comparison() {
    const std::string keys =
        below(3) == 0 ? "/" + letters(below(2) ? "a" : "ab18z", length_past(127)) : "";
    return format_text("[%s %s%s %s]", operator_word(),
                       pick({"normal", "sysop", "twit", "1", "7", "x"}), keys,
                       pick({"", "show", "skip", "quit", "exit"}));
  }

  std::string jump() {
    if (below(2) == 0) return format_text("[%s]", below(2) ? "/" + define() : "label " + define());
    const std::string label = format_text("p%u", below(10));
    used_.push_back(label);
    return format_text("[%s %s]", pick({"goto", "jump"}), label);
  }

  /// Jumps to labels that are all defined at one place, more in all than the compiler takes to one
  /// label before its definition.
  std::string jumps_to_one_place() {
    std::string jumps;
    std::string definitions;
    for (std::size_t labels = 2 + below(2); labels != 0; --labels) {
      const std::string label = format_text("q%u", places_++);
      for (std::size_t count = 50 + below(100); count != 0; --count) {
        jumps += "[goto " + label + "]";
      }
      definitions += "[/" + label + "]";
    }
    return jumps + (below(2) ? text() : "") + definitions;
  }

  std::string define() {
    std::string label = format_text("p%u", below(10));
    defined_.insert(label);
    return label;
  }

  std::string operator_word() {
    return pick({"gt", "lt", "eq", "ne", "ge", "le", "above", "below", "equal", "unequal",
                 "notequal", "ae", "be"});
  }

  std::string pick(std::initializer_list<const char*> choices) {
    return choices.begin()[below(choices.size())];
  }

  std::set<std::string> defined_;
  std::vector<std::string> used_;
  std::size_t places_ = 0;
};

/// Writes compiled files of random bytes and codes: codes cut short, bytes that begin no code
/// with text and runs after them, key tests with and without their blank, keys and access texts
/// past the most that a word holds, runs of every byte, jumps to anywhere but among the digits of a
/// jump, many of them to one place, and at times the byte 26 in any place of a code.
class Forger : Dice {
 public:
  using Dice::Dice;

  std::string file() {
    file_.clear();
    jumps_.clear();
    for (std::size_t pieces = 1 + below(30); pieces != 0; --pieces) piece();
    // The board reads no further than the byte 26, so it mostly comes late.
    if (below(3) == 0) {
      code_with_end_of_file();
      for (std::size_t pieces = below(3); pieces != 0; --pieces) piece();
    }
    if (below(4) == 0) cut_short();
    aim_jumps();
    return file_;
  }

 private:
  void piece() {
    switch (below(12)) {
      case 0:
      case 1: text(); break;
      case 2: random_bytes(); break;
      case 3:
      case 4: token(); break;
      case 5: attribute(); break;
      case 6: file_ += {'\x10', one_of("BQFLX"), any_byte()}; break;
      case 7: begin_no_code(); break;
      case 8: keys(); break;
      case 9: file_ += {'\x19', any_byte(), any_byte()}; break;
      case 10:
        if (below(6) == 0) {
          jumps_to_one_place();
        } else {
          jump();
        }
        break;
      default: repeat_sequence(); break;
    }
  }

  void text() {
    if (below(3) == 0) {
      file_ += std::string(1 + below(8), one_of("AAZ9 -[\xdb\t\r\n"));
    } else {
      for (std::size_t count = 1 + below(12); count != 0; --count) file_ += one_of(kText);
    }
  }

  /// Any byte but the one at which the board stops reading.
  void random_bytes() {
    for (std::size_t count = 1 + below(4); count != 0; --count) {
      char byte = any_byte();
      while (byte == '\x1a') byte = any_byte();
      file_ += byte;
    }
  }

  void token() {
    const display::TokenEntry* row = nullptr;
    while (row == nullptr || row->code.empty()) {
      row = &display::kTokenTable[below(display::kTokenTable.size() - 1)];
    }
    file_ += row->code;
    file_ += operands(*row);
  }

  std::string operands(const display::TokenEntry& row) {
    using display::Handler;
    switch (row.handler) {
      case Handler::kSetPriv:
      case Handler::kMsgAttr: return {below(2) ? one_of("ANSTZa5;") : any_byte()};
      case Handler::kLocate:
      case Handler::kMenuCmd:
      case Handler::kTextSize:
      case Handler::kRepeat: return {any_byte(), any_byte()};
      case Handler::kIfTime:
        return {static_cast<char>(below(8)), static_cast<char>(1 + below(24)),
                static_cast<char>(below(2) ? 1 + below(60) : any_byte())};
      case Handler::kAccess:
      case Handler::kAccessFile:
        return letters(below(4) == 0 ? "a" : "abXY,1#;]", length_past(119)) +
               (below(4) != 0 ? " " : std::string{one_of(kText)});
      case Handler::kGoto: jumps_.push_back({file_.size()}); return "?????";
      default: return "";
    }
  }

  void attribute() {
    file_ += display::kCodeAttribute;
    if (below(2)) file_ += '\x10';
    file_ += any_byte();
  }

  /// A byte that the board takes with the next as a code, though the two make none, and then
  /// text with a run of its own byte.
  void begin_no_code() {
    file_ += one_of("\x00\x06\x06\x0e\x0f\x10\x12\x16\x16\x17\x1b\x1f"sv);
    const char byte = one_of("AZ9 -[\xdb\r\n");
    file_ += std::string(1 + below(4), byte);
    if (below(4) == 0) file_ += one_of(kText);
    file_ += {'\x19', below(4) != 0 ? byte : one_of(kText), static_cast<char>(below(8))};
  }

  /// Keys of a key test, which the board reads up to a blank, and at times a run of a key or a
  /// blank after them.
  void keys() {
    file_ += below(2) ? display::kCodeIfKeys : display::kCodeIfNotKeys;
    file_ += letters(below(2) ? "A" : "AAB18Z", length_past(127) - 1);
    if (below(2)) file_ += ' ';
    if (below(3) == 0) file_ += {'\x19', one_of("AB1 "), static_cast<char>(below(30))};
  }

  void jump() {
    file_ += "\x0fV";
    if (below(8) == 0) {  // a target that is no number
      std::string digits = letters("0123456789", display::kJumpDigits);
      digits[below(digits.size())] = one_of("?x \x1a");
      file_ += digits;
    } else {
      jumps_.push_back({file_.size()});
      file_ += "?????";
    }
  }

  /// Jumps to one place, more than the compiler takes to a label before its definition.
  void jumps_to_one_place() {
    std::vector<std::size_t>& digits = jumps_.emplace_back();
    for (std::size_t count = 100 + below(250); count != 0; --count) {
      file_ += "\x0fV";
      digits.push_back(file_.size());
      file_ += "?????";
    }
  }

  /// One of the codes with operands, with the byte 26 in place of one of its bytes after the first.
  void code_with_end_of_file() {
    const std::size_t start = file_.size();
    while (file_.size() < start + 2) {
      file_.resize(start);
      switch (below(7)) {
        case 0:
        case 1: token(); break;
        case 2: attribute(); break;
        case 3: file_ += {'\x10', one_of("BQFLX"), any_byte()}; break;
        case 4: keys(); break;
        case 5: file_ += {'\x19', any_byte(), any_byte()}; break;
        default: repeat_sequence(); break;
      }
    }
    // Not among the digits of a jump, which are written last.
    if (!jumps_.empty() && jumps_.back().front() >= start) jumps_.pop_back();
    file_[start + 1 + below(file_.size() - start - 1)] = '\x1a';
  }

  void repeat_sequence() {
    const std::size_t length = below(5);
    file_ += display::kCodeRepeatSequence;
    file_ += static_cast<char>(length);
    for (std::size_t i = 0; i != length; ++i) file_ += below(2) ? one_of(kText) : any_byte();
    file_ += any_byte();
  }

  /// The file ends in the middle of a code.
  void cut_short() {
    const std::size_t start = file_.size();
    switch (below(4)) {
      case 0: token(); break;
      case 1: attribute(); break;
      case 2: jump(); break;
      default: repeat_sequence(); break;
    }
    if (!jumps_.empty() && jumps_.back().front() >= start) jumps_.pop_back();
    file_.resize(start + below(file_.size() - start));
  }

  /// Each group of jumps lands anywhere in the file or at its end, but not among a jump's digits,
  /// where no source can put a label.
  void aim_jumps() {
    const auto among_digits = [&](std::size_t target) {
      return std::ranges::any_of(jumps_, [&](const std::vector<std::size_t>& group) {
        return std::ranges::any_of(group, [&](std::size_t digits) {
          return target >= digits && target < digits + display::kJumpDigits;
        });
      });
    };
    for (const std::vector<std::size_t>& group : jumps_) {
      std::size_t target = 0;
      do {
        target = below(file_.size() + 1);
      } while (among_digits(target));
      for (const std::size_t digits : group) {
        file_.replace(digits, display::kJumpDigits, format_text("%05u", target));
      }
    }
  }

  static constexpr std::string_view kText = "abcXYZ019 ,;]/[\t\r\n\xb0\xe9";

  char any_byte() { return static_cast<char>(below(256)); }

  std::string file_;
  std::vector<std::vector<std::size_t>> jumps_;  ///< where the digits go, by groups of one target
};

/// In each of four runs that go side by side.
constexpr std::size_t kSources = 750;

/// Every fourth file is for RIP terminals, which know no repeat code.
std::string file_name(char series, std::size_t i, bool compiled) {
  const bool rip = i % 4 == 0;
  return format_text("%c%04u.%s", series, i,
                     compiled ? (rip ? "rbs" : "bbs") : (rip ? "qsr" : "qsf"));
}

void compile_series(char series) {
  const RunResult result = run("morvec", {format_text("%c*.qs?", series)});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out, EndsWith("\nDone!\n")) << result.out.substr(0, 3000);
}

/// Every file of the series, or every third.
void decompile_series(char from, char into, std::size_t step = 1) {
  for (std::size_t i = 0; i < kSources; i += step) {
    const std::string name = file_name(from, i, true);
    ASSERT_EQ(run("cevrom", {name, file_name(into, i, false)}).status, 0) << name;
  }
}

/// The first mark where the two differ, with those around it.
std::string first_difference(const std::vector<std::string>& expected,
                             const std::vector<std::string>& actual) {
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::string shown = format_text("mark %u of %u and %u:\n", at, expected.size(), actual.size());
  for (std::size_t i = at < 2 ? 0 : at - 2; i < at + 2; ++i) {
    shown += format_text("  %s  |  %s\n", i < expected.size() ? expected[i] : "-",
                         i < actual.size() ? actual[i] : "-");
  }
  return shown;
}

class RandomSources : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomSources, ShowTheSameScreenAfterARoundTrip) {
  const TempDrive drive;
  Author author(GetParam());
  for (std::size_t i = 0; i < kSources; ++i) drive.write(file_name('a', i, false), author.source());
  compile_series('a');
  decompile_series('a', 'b');
  compile_series('b');
  // Now every colour and run has the form that the compiler gives it, and the bytes stay.
  constexpr std::size_t kStep = 3;
  decompile_series('b', 'c', kStep);
  compile_series('c');

  std::size_t failures = 0;
  for (std::size_t i = 0; i < kSources && failures < 5; ++i) {
    const std::string first = drive.read(file_name('a', i, true));
    const std::string again = drive.read(file_name('b', i, true));
    const Screen expected(first);
    const Screen actual(again);
    const bool same_screen = expected.marks() == actual.marks();
    const bool same_bytes = i % kStep != 0 || drive.read(file_name('c', i, true)) == again;
    EXPECT_TRUE(same_screen) << drive.read(file_name('a', i, false)) << "\n"
                             << first_difference(expected.marks(), actual.marks());
    EXPECT_TRUE(same_bytes) << drive.read(file_name('b', i, false));
    failures += static_cast<std::size_t>(!same_screen || !same_bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSources, ::testing::Values(1, 2, 3, 4));

/// Compiled files of random bytes and codes, in each of four runs.
constexpr std::size_t kFiles = 500;

std::string compiled_name(char series, std::size_t i) {
  return format_text("%c%04u.bbs", series, i);
}

std::string source_name(char series, std::size_t i) { return format_text("%c%04u.qsf", series, i); }

std::string hex_bytes(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) text += format_text("%02X ", static_cast<unsigned char>(c));
  return text;
}

class RandomFiles : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomFiles, ComeBackAsTheSameBytesOrTheSameScreen) {
  const TempDrive drive;
  Forger forger(GetParam());
  for (std::size_t i = 0; i < kFiles; ++i) drive.write(compiled_name('d', i), forger.file());
  const auto decompile_and_compile = [&](char from, char into, std::size_t step) {
    for (std::size_t i = 0; i < kFiles; i += step) {
      ASSERT_EQ(run("cevrom", {compiled_name(from, i), source_name(into, i)}).status, 0);
    }
    compile_series(into);
  };
  decompile_and_compile('d', 'e', 1);
  // A run or a colour that came back in another form now has the compiler's, and so its bytes stay.
  constexpr std::size_t kStep = 3;
  decompile_and_compile('e', 'f', kStep);

  std::size_t failures = 0;
  for (std::size_t i = 0; i < kFiles && failures < 5; ++i) {
    const std::string first = drive.read(compiled_name('d', i));
    const std::string again = drive.read(compiled_name('e', i));
    const bool same_screen = first == again || Screen(first).marks() == Screen(again).marks();
    const bool same_bytes = i % kStep != 0 || drive.read(compiled_name('f', i)) == again;
    EXPECT_TRUE(same_screen) << hex_bytes(first) << "\n"
                             << drive.read(source_name('e', i)) << "\n"
                             << hex_bytes(again) << "\n"
                             << first_difference(Screen(first).marks(), Screen(again).marks());
    EXPECT_TRUE(same_bytes) << drive.read(source_name('f', i));
    failures += static_cast<std::size_t>(!same_screen || !same_bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomFiles, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace velmora::test
