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

/// A text that the board reads up to a byte that ends it: the keys of a key test, which a blank
/// ends, or an access text, which any other byte ends. It is taken in pieces of at most so many
/// bytes, the byte that ends it with the last; the first piece is the code's operand, which a word
/// of the source can hold.
struct OpenText {
  std::size_t most;
  bool (*belongs)(char);
  bool (*taken_at_end)(char);  ///< whether the byte after the text is taken with it
};

constexpr OpenText kKeys{kMaxKeys, is_key, [](char c) { return c == ' '; }};
constexpr OpenText kAccessText{kMaxAccessLength, is_access_character, [](char) { return true; }};

const OpenText* open_text_of(const TokenEntry& row) {
  if (row.code == kCodeIfKeys || row.code == kCodeIfNotKeys) return &kKeys;
  if (row.handler == Handler::kAccess || row.handler == Handler::kAccessFile) return &kAccessText;
  return nullptr;
}

std::size_t piece_length(const OpenText& text, std::string_view rest) {
  const std::size_t length = leading(rest.substr(0, text.most), text.belongs).size();
  const bool ends = length < rest.size() && !text.belongs(rest[length]);
  return ends && text.taken_at_end(rest[length]) ? length + 1 : length;
}

/// True when the board reads the text on past this piece: the piece is as long as a piece can be
/// and holds no byte that ends the text, and the byte after it belongs to the text.
bool reads_on(const OpenText& text, std::string_view piece, std::string_view after) {
  return piece.size() == text.most && text.belongs(piece.back()) && !after.empty() &&
         text.belongs(after[0]);
}

/// How many bytes belong to a code. That may be more than the rest of the file.
std::size_t operand_length(const TokenEntry& row, std::string_view rest) {
  if (row.code == kCodeIfKeys || row.code == kCodeIfNotKeys) return piece_length(kKeys, rest);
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
    // An access test needs at least the byte that ends its text; a key test may have no keys.
    case Handler::kAccess:
    case Handler::kAccessFile: return rest.empty() ? 1 : piece_length(kAccessText, rest);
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
  if (reads_on_at(position)) return read_on(position, bytes);
  const Code code = read_code(bytes);
  if (taken_with_raw(position)) {
    // The board goes on after the bytes that it took, and so must a code that is read among them.
    if (position + code.bytes.size() > raw_end_) return {CodeKind::kRaw, bytes.substr(0, 1)};
  } else if (code.kind == CodeKind::kRaw) {
    raw_end_ = position + std::max(code.bytes.size(), board_code_length(bytes));
  }
  if (code.kind == CodeKind::kToken) note_reading_on(code, code.operands(), position, bytes);
  return code;
}

Code CodeReader::read_on(std::size_t position, std::string_view bytes) {
  const Code piece{CodeKind::kRest, bytes.substr(0, piece_length(*open_text_of(*open_row_), bytes)),
                   open_row_};
  open_row_ = nullptr;
  note_reading_on(piece, piece.bytes, position, bytes);
  return piece;
}

void CodeReader::note_reading_on(const Code& code, std::string_view text, std::size_t position,
                                 std::string_view bytes) {
  const OpenText* open = open_text_of(*code.row);
  if (open != nullptr && reads_on(*open, text, bytes.substr(code.bytes.size()))) {
    open_row_ = code.row;
    reading_on_at_ = position + code.bytes.size();
  }
}

std::vector<std::size_t> jumps_in_sequence(const Code& sequence) {
  constexpr std::size_t kFirstByte = kCodeRepeatSequence.size() + 1;
  const std::string_view bytes =
      sequence.bytes.substr(kFirstByte, sequence.bytes.size() - kFirstByte - 1);
  std::vector<std::size_t> jumps;
  CodeReader codes;
  for (std::size_t at = 0; at < bytes.size();) {
    if (is_text(bytes[at]) && !codes.reads_on_at(at)) {
      ++at;
      continue;
    }
    const Code code = codes.read(at, bytes.substr(at));
    if (code.kind == CodeKind::kToken && code.row->handler == Handler::kGoto) {
      jumps.push_back(kFirstByte + at);
    } else if (code.kind == CodeKind::kToken && code.row->handler == Handler::kRepeatSeq) {
      for (const std::size_t inner : jumps_in_sequence(code)) {
        jumps.push_back(kFirstByte + at + inner);
      }
    }
    at += code.bytes.size();
  }
  return jumps;
}

std::string_view access_text(std::string_view operands) {
  return leading(operands.substr(0, kMaxAccessLength), is_access_character);
}

const LevelSuffix* find_level_suffix(char letter) {
  const auto* suffix = std::ranges::find(kLevelSuffixes, LevelTest{letter}, &LevelSuffix::test);
  return suffix == std::end(kLevelSuffixes) ? nullptr : suffix;
}

}  // namespace velmora::display
