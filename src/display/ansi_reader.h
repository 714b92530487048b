// The reader of ANSI art: screen text with escape sequences, turned into calls on a back end.
#pragma once

#include <string_view>

#include "display/codes.h"
#include "support/record.h"

namespace velmora::display {

enum class Direction : u8 { kUp, kDown, kRight, kLeft };

/// A back end: what a picture is made of.
class ArtWriter {
 public:
  /// A cursor move of more steps than this is shorter as a repeated sequence.
  static constexpr int kMaxSingleSteps = 3;

  /// How many of the steps go into the next repeated sequence, whose count is one byte; 0 when the
  /// rest are single steps.
  static int repeated_steps(int steps) {
    constexpr int kMaxRepeatedSteps = 255;
    if (steps <= kMaxSingleSteps) return 0;
    const int repeated = steps < kMaxRepeatedSteps ? steps : kMaxRepeatedSteps;
    // The board stops reading at 0x1A, so 26 steps are made as 25 and one.
    return repeated == kEndOfFile ? repeated - 1 : repeated;
  }

  virtual ~ArtWriter() = default;

  /// All that stands between line ends and escape sequences, control bytes included. `last` says
  /// that the input ends with these bytes.
  virtual void text(std::string_view bytes, bool last) = 0;
  virtual void line_end() = 0;
  /// `blink` alone says whether the text blinks; bit 7 of the attribute may lag behind it.
  virtual void colour(u8 attribute, bool blink) = 0;
  /// By 0 steps or more.
  virtual void move(Direction direction, int steps) = 0;
  /// Both count from 1, and neither is 26 in its low byte.
  virtual void locate(int row, int column) = 0;
  virtual void clear_screen() = 0;
  virtual void clear_to_end_of_line() = 0;

  /// A long line of output may be broken here, before the next byte of the input is read; a text's
  /// runs are the other places for it.
  virtual void allow_break() {}
};

/// Draws the whole picture. An unknown sequence gets a warning on the console and is left out.
void read_ansi_art(std::string_view art, ArtWriter& writer);

}  // namespace velmora::display
