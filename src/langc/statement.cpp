#include "langc/statement.h"

#include "langc/heaps.h"
#include "support/strings.h"

namespace velmora::langc {
namespace {

constexpr std::string_view kDelimiters = " \t\n#";

/// The '@', three letters and one character more, whatever it is.
constexpr std::size_t kPrefixLength = 5;

struct Prefix {
  std::string_view text;
  bool StatementFlags::*flag;  ///< null: the line is meant for another platform
};

constexpr Prefix kPrefixes[] = {
    {"@OS2", nullptr},
    {"@NT", nullptr},
    {"@RIP", &StatementFlags::alternate},
    {"@ALT", &StatementFlags::alternate},
    {"@ZUL", &StatementFlags::script},
};

std::string_view skip_blanks(std::string_view text) {
  return text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
}

/// Takes the prefixes off the front of a line. None when the line is to be dropped.
std::optional<StatementFlags> take_prefixes(std::string_view& line) {
  StatementFlags flags;
  for (; line.starts_with('@'); line.remove_prefix(std::min(kPrefixLength, line.size()))) {
    for (const auto& [text, flag] : kPrefixes) {
      if (!starts_with_nocase(line, text)) continue;
      if (flag == nullptr) return std::nullopt;
      flags.*flag = true;
    }
  }
  return flags;
}

bool is_directive(std::string_view statement) { return statement.starts_with('#'); }

bool is_heap_statement(std::string_view statement) {
  return statement.starts_with(kSystemHeapMark) || statement.starts_with(kUserHeapMark);
}

std::string join_lines(SourceStack& source, std::string_view first_line) {
  std::string statement(first_line);
  if (is_directive(statement) || is_heap_statement(statement)) return statement;
  for (std::string line; !statement.ends_with(';'); statement.append(" ").append(line)) {
    if (!source.read_line_of_this_file(line)) source.lc_fatal_error("premature end of file");
  }
  return statement;
}

void define(Compilation& c, std::string_view statement) {
  // The first definition of a name stands.
  c.defines.try_emplace(to_lower(str_word(statement, kDelimiters, 2)),
                        str_wordptr(statement, kDelimiters, 3).value_or(""));
}

void include(Compilation& c, std::string_view statement) {
  const std::string_view word = str_word(statement, kDelimiters, 2);
  const bool angled = word.starts_with('<');
  const IncludeKind kind = angled ? IncludeKind::kAngled : IncludeKind::kQuoted;
  const std::size_t end = word.find(static_cast<char>(kind), 1);
  if ((!angled && !word.starts_with('"')) || end == std::string_view::npos) {
    c.source.lc_error("Invalid #include filename", word);
    return;
  }
  std::string name(word.substr(1, end - 1));
  if (name.find('.') == std::string::npos) name += ".zi";
  c.source.lc_open_source(name, kind);
}

void run_directive(Compilation& c, std::string_view statement) {
  const std::string_view directive = str_word(statement, kDelimiters, 1);
  if (equals_nocase(directive, "define")) {
    define(c, statement);
  } else if (equals_nocase(directive, "include")) {
    include(c, statement);
  } else {
    c.source.lc_error("Unknown directive", directive);
  }
}

void run_statement(Compilation& c, std::string_view statement, StatementFlags flags) {
  if (is_heap_statement(statement)) {
    lc_heap_statement(c, statement);
  } else if (is_directive(statement)) {
    run_directive(c, statement);
  } else if (!statement.empty() && is_letter(statement.front())) {
    lc_define_string(c, statement, flags);
  }
}

}  // namespace

bool lc_read_statement(Compilation& c) {
  std::string whole_line;
  if (!c.source.read_line(whole_line)) return false;
  std::string_view line = skip_blanks(whole_line);
  if (line.empty() || line.starts_with(';')) return true;

  if (const std::optional<StatementFlags> flags = take_prefixes(line)) {
    const std::string statement = join_lines(c.source, line);
    run_statement(c, skip_blanks(statement), *flags);
  }
  return true;
}

}  // namespace velmora::langc
