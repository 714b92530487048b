#include "display/code_reader.h"

#include <array>

namespace velmora::display {
namespace {

constexpr std::size_t kMaxAccessLength = 119;
constexpr std::size_t kLevelTestLength = 3;
constexpr std::size_t kMaxKeys = 127;

bool is_jump_operand(std::string_view operand) {
  return operand.size() == kJumpDigits && std::ranges::all_of(operand, is_digit);
}

bool is_key(char c) { return is_upper(c) || (c >= '1' && c <= '8'); }

bool is_access_character(char c) { return static_cast<u8>(c) > ' ' && static_cast<u8>(c) < 0x80; }

std::size_t access_length(std::string_view rest) {
  const std::size_t length = access_text(rest).size();
  return length < rest.size() && !is_access_character(rest[length]) ? length + 1 : length;
}

/// A key test's keys, and the blank after them where there is one. None of its own words
/// compiles to them.
std::size_t keys_length(std::string_view rest) {
  const std::size_t keys = leading(rest.substr(0, kMaxKeys), is_key).size();
  return rest.substr(keys).starts_with(' ') ? keys + 1 : keys;
}

/// How many bytes belong to a code. That may be more than the rest of the file.
std::size_t operand_length(const TokenEntry& row, std::string_view rest) {
  if (row.code == kCodeIfKeys || row.code == kCodeIfNotKeys) return keys_length(rest);
  switch (row.handler) {
    case Handler::kSetPriv:
    case Handler::kMsgAttr: return 1;
    case Handler::kLocate:
    case Handler::kMenuCmd:
    case Handler::kRepeat:
    case Handler::kTextSize: return 2;
    case Handler::kIfTime: return 3;
    case Handler::kRepeatSeq: return rest.empty() ? 1 : std::size_t{2} + static_cast<u8>(rest[0]);
    case Handler::kGoto: return kJumpDigits;
    case Handler::kAccess:
    case Handler::kAccessFile: return rest.empty() ? 1 : access_length(rest);
    default: return 0;
  }
}

Code sized_code(CodeKind kind, std::string_view bytes, std::size_t length,
                const TokenEntry* row = nullptr) {
  return {length <= bytes.size() ? kind : CodeKind::kRaw, bytes.substr(0, length), row};
}

/// By a code's first byte, a bit for each length that codes with that byte have (bit 0 for one
/// byte). A code is looked for only at the lengths that it can have.
const std::array<u8, 256> kCodeLengths = [] {
  std::array<u8, 256> lengths{};
  for (const TokenEntry& row : kTokenTable) {
    if (row.code.empty()) continue;
    lengths[static_cast<u8>(row.code[0])] |= static_cast<u8>(1U << (row.code.size() - 1));
  }
  return lengths;
}();

const TokenEntry* find_leading_code(std::string_view bytes) {
  const unsigned lengths = kCodeLengths[static_cast<u8>(bytes[0])];
  for (std::size_t length = 1; length <= std::min(kLongestCode, bytes.size()); ++length) {
    if ((lengths >> (length - 1) & 1U) == 0) continue;
    if (const int row = tok_find_code(bytes.substr(0, length)); row != kNoRow) return &tok_row(row);
  }
  return nullptr;
}

/// How many bytes the board reads as one code when they begin with these: as many as the codes
/// that begin alike have.
std::size_t board_code_length(std::string_view bytes) {
  const auto longer_code_begins = [&](std::size_t length) {
    return std::ranges::any_of(kTokenTable, [&](const TokenEntry& row) {
      return row.code.size() > length && row.code.starts_with(bytes.substr(0, length));
    });
  };
  std::size_t length = 1;
  while (length < bytes.size() && longer_code_begins(length)) ++length;
  return length;
}

}  // namespace

void CodeWindow::refill() {
  held_.erase(0, held_.size() - ahead_.size());
  while (held_.size() < kLongestWithOperands && input_.peek()) held_ += input_.read_block();
  ahead_ = held_;
}

Code read_code(std::string_view bytes) {
  if (bytes.starts_with(kCodeAttribute)) {
    const bool escaped = bytes.substr(kCodeAttribute.size()).starts_with(kAttributeEscape);
    return sized_code(CodeKind::kAttribute, bytes, kCodeAttribute.size() + (escaped ? 2 : 1));
  }
  if (const TokenEntry* row = find_leading_code(bytes)) {
    const std::size_t operands = operand_length(*row, bytes.substr(row->code.size()));
    Code code = sized_code(CodeKind::kToken, bytes, row->code.size() + operands, row);
    // The board takes the five bytes after a jump's code as its target, whatever they are.
    if (row->handler == Handler::kGoto && !is_jump_operand(code.operands()))
      code.kind = CodeKind::kRaw;
    return code;
  }
  if (bytes[0] == DispOpPriv && bytes.size() > 1 && find_level_suffix(bytes[1]) != nullptr) {
    return sized_code(CodeKind::kLevelTest, bytes, kLevelTestLength);
  }
  return {CodeKind::kRaw, bytes.substr(0, 1)};
}

Code CodeReader::read(std::size_t position, std::string_view bytes) {
  const Code code = read_code(bytes);
  if (taken_with_raw(position)) {
    // The board goes on after the bytes that it took, and so must a code that is read among them.
    if (position + code.bytes.size() > raw_end_) return {CodeKind::kRaw, bytes.substr(0, 1)};
  } else if (code.kind == CodeKind::kRaw) {
    raw_end_ = position + std::max(code.bytes.size(), board_code_length(bytes));
  }
  return code;
}

std::string_view access_text(std::string_view operands) {
  return leading(operands.substr(0, kMaxAccessLength), is_access_character);
}

const LevelSuffix* find_level_suffix(char letter) {
  const auto* suffix = std::ranges::find(kLevelSuffixes, LevelTest{letter}, &LevelSuffix::test);
  return suffix == std::end(kLevelSuffixes) ? nullptr : suffix;
}

}  // namespace velmora::display
