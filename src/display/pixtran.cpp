#include "display/pixtran.h"

#include "display/ansi_reader.h"
#include "display/art_converter.h"
#include "display/token_table.h"

namespace velmora {
namespace display {
namespace {

/// In the order of `Direction`.
constexpr std::string_view kMoveWords[] = {"up", "down", "right", "left"};

/// Writes display source, in lines that an editor can hold.
class SourceWriter final : public ArtWriter {
 public:
  explicit SourceWriter(OutStream& out) : out_(out) {}

  /// The line is checked before each byte of the art is read. A run is written when the byte after
  /// it is read, so a line that the run fills is broken before the byte after that one: unless the
  /// art ends first.
  void text(std::string_view bytes, bool last) override {
    while (!bytes.empty()) {
      const std::size_t end = end_of_filling_run(bytes);
      write_text(bytes.substr(0, end));
      bytes.remove_prefix(end);
      const bool read_on = bytes.size() > 1 || (!bytes.empty() && !last);
      if (read_on) allow_break();
    }
  }

  void line_end() override {
    out_.write(kLineEnd);
    column_ = 0;
  }

  void colour(u8 attribute, bool blink) override {
    write(colour_bracket(attribute));
    if (blink) write("[blink]");
  }

  void move(Direction direction, int steps) override {
    const std::string_view word = kMoveWords[static_cast<std::size_t>(direction)];
    bool repeated_any = false;
    while (const int repeated = repeated_steps(steps)) {
      write(format_text("[repeatseq 2 %s %d]", word, repeated), kRepeatWidth + word.size());
      steps -= repeated;
      repeated_any = true;
    }
    if (repeated_any && steps == 0) return;
    write("[");
    for (int step = 0; step < steps; ++step) {
      if (step != 0) out_.put(' ');
      write(word, word.size() + 1);
    }
    write("]");
  }

  void locate(int row, int column) override {
    write(format_text("[locate %d %d]", row, column), kLocateWidth);
  }

  void clear_screen() override { write("[cls]"); }
  void clear_to_end_of_line() override { write("[cleol]"); }

  void allow_break() override {
    if (column_ <= kLongestLine) return;
    out_.write("[\r\n]");  // a line break inside a bracket compiles to nothing
    column_ = 0;
  }

 private:
  static constexpr std::size_t kLongestLine = 100;

  // Brackets that hold numbers count for a fixed width, however many digits they have.
  static constexpr std::size_t kRepeatWidth = 17;
  static constexpr std::size_t kLocateWidth = 14;

  /// Where the run ends in which the line grows past its limit; the size of the bytes if it does
  /// not.
  std::size_t end_of_filling_run(std::string_view bytes) const {
    // Most art has none of the bytes that are spelt apart, and each of its bytes is one column.
    const std::string_view filling =
        bytes.substr(0, kLongestLine + 1 - std::min(column_, kLongestLine));
    if (!has_spelt_apart(filling)) {
      const std::size_t last = filling.size() - 1;
      return filling.size() == bytes.size() ? bytes.size()
                                            : last + first_run(bytes.substr(last)).size();
    }
    std::size_t column = column_;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      column += written_width(bytes[at]);
      if (column > kLongestLine) return at + first_run(bytes.substr(at)).size();
    }
    return bytes.size();
  }

  // The compiler reads a `[` from two, and would drop a carriage return that ends no line.
  static constexpr std::string_view kCarriageReturn = "[cr]";

  static bool has_spelt_apart(std::string_view text) {
    return text.find('[') != text.npos || text.find('\r') != text.npos;
  }

  static std::size_t written_width(char c) {
    if (c == '[') return 2;
    return c == '\r' ? kCarriageReturn.size() : 1;
  }

  void write_text(std::string_view text) {
    if (!has_spelt_apart(text)) {
      write(text);
      return;
    }
    for (const char c : text) {
      if (c == '[') {
        write("[[");
      } else if (c == '\r') {
        write(kCarriageReturn);
      } else {
        write(std::string_view(&c, 1));
      }
    }
  }

  void write(std::string_view text) { write(text, text.size()); }
  void write(std::string_view text, std::size_t width) {
    out_.write(text);
    column_ += width;
  }

  OutStream& out_;
  std::size_t column_ = 0;
};

void write_source(std::string_view art, OutStream& out) {
  SourceWriter writer(out);
  read_ansi_art(art, writer);
}

}  // namespace
}  // namespace display

int pixtran_main(Args args) {
  return display::run_art_converter({"PIXTRAN", ".QSF", display::write_source}, args);
}

}  // namespace velmora
