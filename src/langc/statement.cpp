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

std::string join_lines(SourceStack& source, std::string_view first_line) {
  std::string statement(first_line);
  if (is_directive(statement) || is_heap_statement(statement)) return statement;
  for (std::string line; !statement.ends_with(';'); statement.append(" ").append(line)) {
    if (!source.read_line_of_this_file(line)) source.lc_fatal_error("premature end of file");
  }
  return statement;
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

void include(Compilation& c, std::string_view statement) {
  const std::string_view word = str_word(statement, kDelimiters, 2);
  if (const std::optional<IncludeName> file = parse_include_name(word)) {
    c.source.lc_open_source(file->name, file->kind);
  } else {
    c.source.lc_error("Invalid #include filename", word);
  }
}

void run_directive(Compilation& c, std::string_view statement) {
  const std::string_view directive = str_word(statement, kDelimiters, 1);
  if (equals_nocase(directive, "define")) {
    define(c, statement);
  } else if (equals_nocase(directive, kInclude)) {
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

/// The file that a line includes, if it is such a line and there is such a file.
std::optional<std::string> find_included(std::string_view line, std::string_view includer) {
  line = skip_blanks(line);
  if (!take_prefixes(line) || !is_directive(skip_blanks(line))) return std::nullopt;
  if (!equals_nocase(str_word(line, kDelimiters, 1), kInclude)) return std::nullopt;
  if (const std::optional<IncludeName> file = parse_include_name(str_word(line, kDelimiters, 2))) {
    for (const std::string& place : include_places(file->name, file->kind, includer)) {
      if (dos::identity_of(place)) return place;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> list_sources(std::string_view main_source) {
  std::vector<std::string> names{std::string(main_source)};
  IncludeChain seen;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A pipe has no size, and what is read from it here would be missing from the compile.
    if (!seen.enter(names[i]) || file_size(names[i]) == 0) continue;
    InStream in(names[i]);
    for (std::string line; in.is_open() && in.read_line(line);) {
      if (const auto name = find_included(line, names[i])) names.push_back(*name);
    }
  }
  return names;
}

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
