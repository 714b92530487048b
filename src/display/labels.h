// The labels of one display file and the files that it includes, and the jumps to them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "display/compiled_display.h"
#include "display/error_total.h"

namespace velmora::display {

/// The most jumps that may come before a label's definition.
inline constexpr std::size_t kMaxForwardReferences = 149;

enum class LabelUse : bool { kReference, kDefinition };

class LabelTable {
 public:
  explicit LabelTable(ErrorTotal& errors) : errors_(errors) {}

  /// Defines a label at the end of the output, or writes its offset there.
  void label_use(std::string_view name, LabelUse use, CompiledDisplay& output);

  /// Fills in the jumps that came before their labels, and empties the table.
  void resolve_labels(CompiledDisplay& output);

  /// The output has become a byte shorter: labels that stood at its end move with it.
  void follow_shortened(const CompiledDisplay& output);

  /// A reference draws a warning unless `goto` was the last word of the token table.
  void set_goto_pending(bool pending) { goto_pending_ = pending; }

 private:
  struct Label {
    std::string name;
    std::optional<std::size_t> position;
    std::vector<std::size_t> references;  ///< where the position is still to be written
  };

  Label* find_or_add(std::string_view name);
  void write_reference(Label& label, CompiledDisplay& output);
  std::string jump_operand(const Label& label);

  ErrorTotal& errors_;
  std::vector<Label> labels_;  ///< in the order of first use
  std::unordered_map<std::string, std::size_t> index_by_name_;
  std::size_t latest_position_ = 0;
  bool goto_pending_ = false;
};

}  // namespace velmora::display
