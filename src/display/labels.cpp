#include "display/labels.h"

#include "display/token_table.h"

namespace velmora::display {
namespace {

constexpr std::size_t kMaxLabels = 1000;
constexpr std::size_t kMaxNameLength = 63;

}  // namespace

void LabelTable::label_use(std::string_view name, LabelUse use, CompiledDisplay& output) {
  if (tok_find_name(name) != kNoRow) errors_.report_reserved_word(name);
  Label* label = find_or_add(name);
  if (label == nullptr) {
    errors_.report("\a    Error!  Too many symbols defined!\n");
  } else if (use == LabelUse::kDefinition) {
    label->position = latest_position_ = output.size();
  } else {
    if (!goto_pending_) {
      print("    Warning: Label reference `%s' is not preceded by a `goto'.\n", name);
    }
    write_reference(*label, output);
  }
}

void LabelTable::resolve_labels(CompiledDisplay& output) {
  for (const Label& label : labels_) {
    if (!label.position) {
      errors_.report("    Undefined symbol: `%s'\n", label.name);
    } else if (!label.references.empty()) {
      const std::string operand = jump_operand(label);
      for (const std::size_t reference : label.references) output.patch(reference, operand);
    }
  }
  labels_.clear();
  index_by_name_.clear();
}

void LabelTable::follow_shortened(const CompiledDisplay& output) {
  if (latest_position_ <= output.size()) return;
  for (Label& label : labels_) {
    if (label.position == latest_position_) label.position = output.size();
  }
  latest_position_ = output.size();
}

/// Null when the label is new and the table is full.
LabelTable::Label* LabelTable::find_or_add(std::string_view name) {
  const std::string key(name.substr(0, kMaxNameLength));
  if (const auto known = index_by_name_.find(key); known != index_by_name_.end()) {
    return &labels_[known->second];
  }
  if (labels_.size() == kMaxLabels) return nullptr;
  index_by_name_.emplace(key, labels_.size());
  return &labels_.emplace_back(Label{.name = key});
}

void LabelTable::write_reference(Label& label, CompiledDisplay& output) {
  if (label.position) {
    output.write(jump_operand(label));
  } else if (label.references.size() == kMaxForwardReferences) {
    errors_.report("\a    Too many references, label `%s'\n", label.name);
  } else {
    label.references.push_back(output.size());
    output.write(kUnknownTarget);
  }
}

std::string LabelTable::jump_operand(const Label& label) {
  const std::size_t position = label.position.value();
  if (position <= kMaxJumpTarget) return format_text("%05ld", position);
  errors_.report("\a    Error!  Label `%s' is at offset %lu; a jump reaches only %lu!\n",
                 label.name, position, kMaxJumpTarget);
  return std::string(kUnknownTarget);
}

}  // namespace velmora::display
