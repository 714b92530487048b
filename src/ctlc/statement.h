// Statement tables, and the one loop that reads a block up to its `end`.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "ctlc/s_misc.h"
#include "ctlc/words.h"

namespace velmora::ctlc {

/// A row of a statement table. The first row that matches a line is taken.
template <class Target>
struct Statement {
  /// The words that the line begins with, in any case. "a|b" is either; "*" is any word, or none.
  std::string_view keywords;
  /// Carries the statement out on what the block builds. It is given the words after the keywords.
  void (*action)(Compiler& c, Target& target, Words value);
};

template <class Target>
using StatementTable = std::span<const Statement<std::type_identity_t<Target>>>;

struct KeywordMatch {
  int count = 0;  ///< of the keywords that the line begins with
  bool complete = false;
};

KeywordMatch match_keywords(std::string_view keywords, Words line);

/// Carries out one line. When no row matches, reports the first word that none knows and returns
/// false.
template <class Target>
bool run_statement(Compiler& c, StatementTable<Target> table, Target& target, Words line) {
  int known = 0;
  for (const Statement<Target>& statement : table) {
    const KeywordMatch match = match_keywords(statement.keywords, line);
    if (match.complete) {
      statement.action(c, target, line.after(match.count));
      return true;
    }
    known = std::max(known, match.count);
  }
  ctl_unknown_statement(c, line.word(known + 1));
  return false;
}

/// Lines that belong to other programs which read the control files.
inline constexpr std::string_view kApplicationKeywords = "app|application";

/// Reads the lines of a block and counts them, from the one that opened it to its `end`.
class BlockReader {
 public:
  BlockReader(Compiler& c, InStream& in);

  /// The next line that holds a statement, valid until the next call. None at `end` and at the end
  /// of the file.
  std::optional<Words> next();

  /// Makes the current line the block's last.
  void stop() { stopped_ = true; }

  /// Passes over the rest of the block.
  void skip() {
    while (next()) continue;
  }

  /// Carries out every statement of the block.
  template <class Target>
  void compile(StatementTable<Target> table, Target& target) {
    while (const std::optional<Words> line = next()) {
      if (!is_keyword(line->word(), kApplicationKeywords)) run_statement(c_, table, target, *line);
    }
  }

 private:
  Compiler& c_;
  InStream& in_;
  std::string line_;
  bool line_to_count_ = false;
  bool stopped_ = false;
};

// Actions that serve for any record.

/// For a statement that is accepted and has no effect.
void ignore(Compiler&, auto& /*record*/, Words) {}

/// For a statement that the rows above it know in other forms only.
void reject(Compiler& c, auto& /*record*/, Words value) { ctl_unknown_statement(c, value.word()); }

template <auto Field, auto Value>
void set(Compiler&, auto& record, Words) {
  record.*Field = Value;
}

template <auto Field, auto Bits>
void set_bits(Compiler&, auto& record, Words) {
  record.*Field |= Bits;
}

inline void assign_number(u8& field, Words value) { field = value.number<u8>(); }

template <class T>
void assign_number(LittleEndian<T>& field, Words value) {
  field = value.number<T>();
}

/// The field takes as many low bits of the number as it has.
template <auto Field>
void set_number(Compiler&, auto& record, Words value) {
  assign_number(record.*Field, value);
}

/// The field takes the value that a table gives the word.
template <auto Field, const auto& Table>
void set_choice(Compiler& c, auto& record, Words value) {
  if (const auto chosen = keyword_value(Table, value.word())) {
    record.*Field = *chosen;
  } else {
    ctl_unknown_statement(c, value.word());
  }
}

}  // namespace velmora::ctlc
