#include "display/pixblit.h"

#include "display/ansi_reader.h"
#include "display/art_converter.h"
#include "display/codes.h"

namespace velmora {
namespace display {
namespace {

/// In the order of `Direction`.
constexpr std::string_view kMoveCodes[] = {kCodeUp, kCodeDown, kCodeRight, kCodeLeft};

/// Writes the codes that MORVEC would make of PIXTRAN's source.
class CompiledWriter final : public ArtWriter {
 public:
  explicit CompiledWriter(OutStream& out) : out_(out) {}

  void text(std::string_view bytes, bool /*last*/) override { write_with_runs(out_, bytes); }
  void line_end() override { out_.write(kLineEnd); }

  void colour(u8 attribute, bool blink) override {
    write_attribute(out_, attribute);
    if (blink) out_.write(kCodeBlink);
  }

  void move(Direction direction, int steps) override {
    const std::string_view code = kMoveCodes[static_cast<std::size_t>(direction)];
    while (const int repeated = repeated_steps(steps)) {
      out_.write(kCodeRepeatSequence);
      out_.put(static_cast<char>(code.size()));
      out_.write(code);
      out_.put(static_cast<char>(repeated));
      steps -= repeated;
    }
    for (int step = 0; step < steps; ++step) out_.write(code);
  }

  void locate(int row, int column) override {
    out_.write(kCodeLocate);
    out_.put(static_cast<char>(row));
    out_.put(static_cast<char>(column));
  }

  void clear_screen() override { out_.write(kCodeClearScreen); }
  void clear_to_end_of_line() override { out_.write(kCodeClearLine); }

 private:
  OutStream& out_;
};

void write_compiled(std::string_view art, OutStream& out) {
  CompiledWriter writer(out);
  read_ansi_art(art, writer);
}

}  // namespace
}  // namespace display

int pixblit_main(Args args) {
  return display::run_art_converter({"PIXBLIT", ".BBS", display::write_compiled}, args);
}

}  // namespace velmora
