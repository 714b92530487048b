#include "display/pixblit.h"

#include "display/ansi_reader.h"
#include "display/art_converter.h"
#include "display/codes.h"

namespace velmora {
namespace display {
namespace {

/// In the order of `Direction`.
constexpr std::string_view kMoveCodes[] = {kCodeUp, kCodeDown, kCodeRight, kCodeLeft};

/// PIXTRAN writes a `[` and a lone CR as brackets of their own (`[[`, `[cr]`), and MORVEC reads no
/// source past a 0x1A; so in MORVEC's file no run is made of these. Nor is one here: after a byte
/// that begins a code the board may take the next bytes with it, and it must find the same bytes as
/// in MORVEC's file. `10 5B 5B 5B 5B` as a run would be read as `10 19`, a `[` and a `more`.
constexpr std::string_view kNeverRepeated = "[\r\x1a";

/// Writes the codes that MORVEC would make of PIXTRAN's source.
class CompiledWriter final : public ArtWriter {
 public:
  explicit CompiledWriter(OutStream& out) : out_(out) {}

  void text(std::string_view bytes, bool /*last*/) override {
    while (!bytes.empty()) {
      const std::size_t single = std::min(bytes.find_first_of(kNeverRepeated), bytes.size());
      write_with_runs(out_, bytes.substr(0, single));
      if (single == bytes.size()) return;
      out_.put(bytes[single]);
      bytes.remove_prefix(single + 1);
    }
  }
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
