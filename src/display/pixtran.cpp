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

  void text(std::string_view bytes) override {
    while (!bytes.empty()) {
      const std::string_view piece = first_piece(bytes);
      write(piece);
      if (piece.front() == '[') write(piece);  // a bracket that stands for itself is doubled
      bytes.remove_prefix(piece.size());
      if (!bytes.empty()) allow_break();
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

  /// A run of brackets; or other text, up to a bracket or through the run that fills the line.
  std::string_view first_piece(std::string_view bytes) const {
    const std::string_view fitting = bytes.substr(0, kLongestLine + 1 - column_);
    const std::size_t bracket = fitting.find('[');
    if (bracket == 0) return first_run(bytes);
    const std::size_t last = std::min(bracket, fitting.size()) - 1;
    return bytes.substr(0, last + first_run(bytes.substr(last)).size());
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
