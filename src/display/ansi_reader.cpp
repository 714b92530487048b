#include "display/ansi_reader.h"

#include <algorithm>
#include <array>

#include "display/codes.h"
#include "support/console.h"
#include "support/strings.h"

namespace velmora::display {
namespace {

constexpr char kEscape = '\x1b';
constexpr std::string_view kIntroducer = "\x1b[";
constexpr std::string_view kRestoreCursor = "\x1b[u";
constexpr std::size_t kMaxSequenceLength = 79;
constexpr std::string_view kWordDelimiter = ";";

int number_in(std::string_view text) { return static_cast<i16>(parse_decimal(text)); }

/// The colour that the sequences so far have selected.
struct Pen {
  static constexpr u8 kReverse = 0x70;
  static constexpr unsigned kHue = 0x07;
  static constexpr unsigned kBlue = 1;

  /// ANSI numbers its colours red first, the PC blue first. Anything but such a digit is black.
  static unsigned hue_of(char digit) {
    constexpr std::array<u8, 8> kHues = {0, 4, 2, 6, 1, 5, 3, 7};
    return digit >= '0' && digit <= '7' ? kHues[static_cast<std::size_t>(digit - '0')] : 0;
  }

  void set_foreground(unsigned hue) { attribute = static_cast<u8>((attribute & ~kHue) | hue); }
  void set_background(unsigned hue) {
    attribute = static_cast<u8>((attribute & kForegroundBits) | hue << kBackgroundShift);
  }

  /// One word of a colour sequence, of which two characters count. The first says what it does.
  void apply(char first, char second) {
    switch (first) {
      case '0': *this = {}; break;
      case '1': attribute |= kBrightBit; break;
      case '3': set_foreground(hue_of(second)); break;
      case '4': set_background(second == kWordDelimiter.front() ? kBlue : hue_of(second)); break;
      case '5':
        if (!blink) attribute |= kAttributeHighBit;
        blink = true;
        break;
      case '7': *this = {.attribute = kReverse}; break;
      default: break;
    }
  }

  u8 attribute = kDefaultAttribute;
  bool blink = false;
};

class AnsiReader {
 public:
  AnsiReader(std::string_view art, ArtWriter& writer) : art_(art), writer_(writer) {}

  void read() {
    while (next_ < art_.size()) {
      const std::string_view text = take_text();
      if (next_ == art_.size()) {
        writer_.text(text, true);
      } else if (art_[next_++] == '\n') {
        end_line(text);
      } else {
        writer_.text(text, false);
        carry_out(take_sequence());
        if (next_ < art_.size()) writer_.allow_break();
      }
    }
  }

 private:
  /// Everything before the next LF or ESC.
  std::string_view take_text() {
    const std::string_view rest = art_.substr(next_);
    std::size_t length = 0;
    while (length < rest.size() && rest[length] != '\n' && rest[length] != kEscape) ++length;
    next_ += length;
    return rest.substr(0, length);
  }

  void end_line(std::string_view text) {
    writer_.text(str_trim_end(text, "\r"), false);
    if (text.ends_with('\r')) writer_.allow_break();  // the returns were read before the LF
    writer_.line_end();
  }

  /// What follows an ESC, through the first letter.
  std::string_view take_sequence() {
    const std::string_view longest = art_.substr(next_, kMaxSequenceLength);
    std::size_t length = 0;
    while (length < longest.size() && !is_letter(longest[length++])) {
    }
    next_ += length;
    return longest.substr(0, length);
  }

  void carry_out(std::string_view sequence) {
    const char command = sequence.empty() ? '\0' : sequence.back();
    // Without the `[`, but with the command letter.
    const std::string_view parameters = sequence.substr(sequence.empty() ? 0 : 1);
    switch (command) {
      case 'A': return move(Direction::kUp, parameters);
      case 'B': return move(Direction::kDown, parameters);
      case 'C': return move(Direction::kRight, parameters);
      case 'D': return move(Direction::kLeft, parameters);
      case 'H':
      case 'f': return locate(parameters);
      case 'J': return writer_.clear_screen();
      case 'K': return writer_.clear_to_end_of_line();
      case 'm': return colour(parameters);
      case 's': return skip_to_restore();
      case 'u': return;
      default: print("\aWarning!  Unknown ANSI command: `[%s'\n", parameters);
    }
  }

  void move(Direction direction, std::string_view parameters) {
    writer_.move(direction, parameters.size() == 1 ? 1 : std::max(number_in(parameters), 0));
  }

  void locate(std::string_view parameters) {
    const auto number = [&](int n) { return number_in(str_word(parameters, kWordDelimiter, n)); };
    const bool has_row = !parameters.starts_with(kWordDelimiter);
    row_ = std::max(has_row ? number(1) : row_ - 1, 1);
    place(row_, std::max(number(has_row ? 2 : 1), 1));
  }

  /// Each number of a locate is one byte, and the board stops reading at 0x1A: so a row or column
  /// of 26 is reached as 25 and one step more, by every back end alike.
  void place(int row, int column) {
    const bool row_short = static_cast<char>(row) == kEndOfFile;
    const bool column_short = static_cast<char>(column) == kEndOfFile;
    writer_.locate(row - row_short, column - column_short);
    if (row_short) writer_.move(Direction::kDown, 1);
    if (column_short) writer_.move(Direction::kRight, 1);
  }

  void colour(std::string_view parameters) {
    bool starts_word = true;
    for (std::size_t at = 0; at + 1 < parameters.size(); ++at) {
      if (starts_word) pen_.apply(parameters[at], parameters[at + 1]);
      starts_word = parameters[at] == kWordDelimiter.front();
    }
    writer_.colour(pen_.attribute, pen_.blink);
  }

  /// Drawing programs hide the breaks in their long lines between a save and a restore of the
  /// cursor. So when the next sequence is the restore, everything up to it is left out.
  void skip_to_restore() {
    if (next_introducer_ < next_) {
      next_introducer_ = std::min(art_.find(kIntroducer, next_), art_.size());
    }
    if (art_.substr(next_introducer_).starts_with(kRestoreCursor)) {
      next_ = next_introducer_ + kRestoreCursor.size();
    }
  }

  std::string_view art_;
  ArtWriter& writer_;
  std::size_t next_ = 0;
  std::size_t next_introducer_ = 0;  ///< as last found, so that no stretch is searched twice
  Pen pen_;
  int row_ = 1;  ///< of the last locate
};

}  // namespace

void read_ansi_art(std::string_view art, ArtWriter& writer) { AnsiReader(art, writer).read(); }

}  // namespace velmora::display
