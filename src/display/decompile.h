// CEVROM's two passes over a compiled display file. Both take the file apart in the same way, so
// the first finds just the jumps that the second meets.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "support/stream.h"

namespace velmora::display {

/// The labels of the offsets that are jumped to, numbered in the order of the jumps. The compiler
/// takes only so many jumps to a label before its definition, so a place that more jump to from
/// before it has a label more for each of so many.
class JumpTable {
 public:
  struct Label {
    std::size_t first_jump;  ///< the offset of the first jump that takes it
    std::size_t number;
  };
  struct Place {
    std::vector<Label> labels;
    std::size_t jumps_from_before = 0;  ///< to its last label
  };
  using Places = std::map<std::size_t, Place>;

  /// Gives a jump a label of its target. Jumps are added in the order of their offsets.
  void add(std::size_t jump, std::size_t target);

  const Places& places() const { return places_; }

  /// The number of the label that the jump at this offset takes, if it was added.
  std::optional<std::size_t> label_of(std::size_t jump, std::size_t target) const;

 private:
  Places places_;
  std::size_t labels_ = 0;
};

JumpTable build_jump_table(InStream& input);

/// False when the bytes of a jump's code stand nowhere in the input, which is then read to its end.
/// Art holds no jumps, and need not be taken apart twice.
bool may_hold_jumps(InStream& input);

/// Writes the source. Long lines are broken, if asked, with brackets that compile to nothing.
void decompile(InStream& input, const JumpTable& jumps, bool split_lines, OutStream& output);

}  // namespace velmora::display
