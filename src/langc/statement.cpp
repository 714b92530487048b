#include "langc/statement.h"

#include "langc/heaps.h"
#include "support/strings.h"

namespace velmora::langc {
namespace {

constexpr std::string_view kDelimiters = " \t\n#";
constexpr std::string_view kInclude = "include";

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

/// How a statement begins on its first line.
struct StatementStart {
  std::string_view text;  ///< after the prefixes
  StatementFlags flags;
};

/// None for a blank line, a comment, or a line meant for another platform.
std::optional<StatementStart> begin_statement(std::string_view line) {
  line = skip_blanks(line);
  if (line.empty() || line.starts_with(';')) return std::nullopt;
  const std::optional<StatementFlags> flags = take_prefixes(line);
  if (!flags) return std::nullopt;
  return StatementStart{line, *flags};
}

/// The statement that begins with the line: up to the line that ends in ';', unless it is a
/// directive or a heap statement. `next_line` gives the next line of the same file, without its
/// line end; none when the file ends first.
template <class NextLine>
std::optional<std::string> join_lines(std::string_view first_line, NextLine next_line) {
  std::string statement(first_line);
  if (is_directive(statement) || is_heap_statement(statement)) return statement;
  for (std::string line; !statement.ends_with(';'); statement.append(" ").append(line)) {
    if (!next_line(line)) return std::nullopt;
  }
  return statement;
}

/// Word 2 of an #include directive; none for any other statement.
std::optional<std::string_view> included_word(std::string_view statement) {
  if (!is_directive(statement) || !equals_nocase(str_word(statement, kDelimiters, 1), kInclude)) {
    return std::nullopt;
  }
  return str_word(statement, kDelimiters, 2);
}

void define(Compilation& c, std::string_view statement) {
  const std::string_view name = str_word(statement, kDelimiters, 2);
  const std::string_view value = str_wordptr(statement, kDelimiters, 3).value_or("");
  // The first definition of a name stands.
  c.source.needing_memory([&] { c.defines.try_emplace(to_lower(name), value); },
                          "Out of memory defining variable", name);
}

struct IncludeName {
  std::string name;
  IncludeKind kind;
};

/// None unless the word is in quotes or angle brackets.
std::optional<IncludeName> parse_include_name(std::string_view word) {
  const bool angled = word.starts_with('<');
  const IncludeKind kind = angled ? IncludeKind::kAngled : IncludeKind::kQuoted;
  const std::size_t end = word.find(static_cast<char>(kind), 1);
  if ((!angled && !word.starts_with('"')) || end == std::string_view::npos) return std::nullopt;
  std::string name(word.substr(1, end - 1));
  if (name.find('.') == std::string::npos) name += ".zi";
  return IncludeName{std::move(name), kind};
}

void include(Compilation& c, std::string_view word) {
  if (const std::optional<IncludeName> file = parse_include_name(word)) {
    c.source.lc_open_source(file->name, file->kind);
  } else {
    c.source.lc_error("Invalid #include filename", word);
  }
}

void run_statement(Compilation& c, std::string_view statement, StatementFlags flags) {
  if (is_heap_statement(statement)) {
    lc_heap_statement(c, statement);
  } else if (const std::optional<std::string_view> word = included_word(statement)) {
    include(c, *word);
  } else if (is_directive(statement)) {
    const std::string_view directive = str_word(statement, kDelimiters, 1);
    if (equals_nocase(directive, "define")) {
      define(c, statement);
    } else {
      c.source.lc_error("Unknown directive", directive);
    }
  } else if (!statement.empty() && is_letter(statement.front())) {
    lc_define_string(c, statement, flags);
  }
}

/// The file that the statement includes, if it is an #include and there is such a file.
std::optional<std::string> find_included(std::string_view statement, std::string_view includer) {
  const std::optional<std::string_view> word = included_word(statement);
  const std::optional<IncludeName> file = word ? parse_include_name(*word) : std::nullopt;
  if (!file) return std::nullopt;
  for (const std::string& place : include_places(file->name, file->kind, includer)) {
    if (dos::identity_of(place)) return place;
  }
  return std::nullopt;
}

/// A line of the file without its line end. False at the end.
bool read_source_line(InStream& in, std::string& line) {
  if (!in.read_line(line)) return false;
  str_strip_trailing(line, '\n');
  return true;
}

}  // namespace

std::vector<std::string> list_sources(std::string_view main_source) {
  std::vector<std::string> names{std::string(main_source)};
  IncludeChain seen;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A pipe has no size, and what is read from it here would be missing from the compile.
    if (!seen.enter(names[i]) || file_size(names[i]) == 0) continue;
    InStream in(names[i]);
    const auto next_line = [&](std::string& line) { return read_source_line(in, line); };
    // Statements are read as the compile reads them, so that only its own #include lines count.
    for (std::string line; in.is_open() && next_line(line);) {
      const std::optional<StatementStart> start = begin_statement(line);
      if (!start) continue;
      const std::optional<std::string> statement = join_lines(start->text, next_line);
      if (!statement) break;  // which the compile reports
      if (const auto name = find_included(skip_blanks(*statement), names[i])) {
        names.push_back(*name);
      }
    }
  }
  return names;
}

bool lc_read_statement(Compilation& c) {
  std::string line;
  if (!c.source.read_line(line)) return false;
  const std::optional<StatementStart> start = begin_statement(line);
  if (!start) return true;

  const std::optional<std::string> statement = join_lines(
      start->text, [&](std::string& next) { return c.source.read_line_of_this_file(next); });
  if (!statement) c.source.lc_fatal_error("premature end of file");
  run_statement(c, skip_blanks(*statement), start->flags);
  return true;
}

}  // namespace velmora::langc
