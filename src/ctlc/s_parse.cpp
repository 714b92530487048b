/*
 * Reads a control file line by line and gives each line to the code that understands it.
 * `ctl_parse_file` cuts comments and calls `compile_line`, which tries the sections before the
 * other statements. Parsers of blocks read on from the same stream, so the loop resumes after the
 * block. `include` enters `ctl_parse_file` again for another file. The file name and line number
 * in the compiler are shared by all of this, and whoever takes a line must count it, or later
 * messages name the wrong one.
 */
#include "ctlc/s_parse.h"

#include "ctlc/s_menu.h"
#include "ctlc/s_proto.h"
#include "ctlc/sections.h"
#include "support/path.h"

namespace velmora::ctlc {
namespace {

// Each of these counts the lines that it takes, its own included.

template <StatusKind Kind, auto Parse>
void named_block(Compiler& c, InStream& in, Words value) {
  // Counts nothing here and leaves even the opening line to `Parse`, unlike `area_block`, which
  // counts that line before its parser starts.
  ctl_status(c, Kind, value.rest());
  Parse(c, in, value.rest());
}

template <auto Parse>
void area_block(Compiler& c, InStream& in, Words value) {
  ++c.line_number;
  ctl_status(c, StatusKind::kArea, value.word());
  Parse(c, in, value.word());
}

template <auto Begin>
void division_begin(Compiler& c, InStream&, Words value) {
  ++c.line_number;
  Begin(c, value.word(1), value.word(2), value.word(3), value.rest(4));
}

template <auto End>
void division_end(Compiler& c, InStream&, Words) {
  ++c.line_number;
  End(c);
}

/// A section that some other program reads.
void foreign_section(Compiler& c, InStream& in, Words) { BlockReader(c, in).skip(); }

void foreign_line(Compiler& c, InStream&, Words) { ++c.line_number; }

void include(Compiler& c, InStream&, Words value) {
  // These must be copies, since `ctl_parse_file` overwrites both members for the included file.
  const std::string file_name = c.file_name;
  const u16 line_number = c.line_number;
  // With no kind remembered, the next status starts a new line; otherwise it would wipe characters
  // after the "Parsing" message.
  c.status.kind = StatusKind::kNone;
  ctl_parse_file(c, value.word());
  c.file_name = file_name;
  c.line_number = static_cast<u16>(line_number + 1);
}

void legacy_area_files(Compiler& c, InStream&, Words value) {
  std::string base(value.word());
  // The system path must be known by now. With `C:\V\`, a base of `area` gives `C:\V\area.dat` and
  // `C:\V\area.idx`, while an absolute one is kept.
  if (!path_is_absolute(base)) base.insert(0, prm_text(c, c.prm.sys_path));
  c.prm.legacy_area_dat = prm_heap_name(c, base + ".dat", NameForm::kText);
  c.prm.legacy_area_idx = prm_heap_name(c, base + ".idx", NameForm::kText);
  ++c.line_number;
}

struct Section {
  std::string_view title;
  void (*parse)(Compiler&, InStream&);
};

constexpr Keyword<Section> kSections[] = {
    {"system", {"System", parse_system}},
    {"equipment", {"Equipment", parse_equipment}},
    {"matrix", {"Matrix", parse_matrix}},
    {"session", {"Session", parse_session}},
    {"reader", {"Reader", parse_reader}},
    {"language", {"Language", parse_language}},
    {"colour|color|colours|colors", {"Colors", parse_colours}},
};

constexpr Statement<InStream> kStatements[] = {
    {"protocol", named_block<StatusKind::kSection, parse_protocol>},
    {"menu", named_block<StatusKind::kMenu, parse_menu>},
    {"access", named_block<StatusKind::kAccess, access_parse>},
    {"msgarea", area_block<parse_msg_area>},
    {"filearea", area_block<parse_file_area>},
    {"msgdivisionbegin", division_begin<msg_division_begin>},
    {"filedivisionbegin", division_begin<file_division_begin>},
    {"msgdivisionend", division_end<msg_division_end>},
    {"filedivisionend", division_end<file_division_end>},
    {"include", include},
    {"vel20area", legacy_area_files},
    {"section", foreign_section},
    {"version14|version17", foreign_line},
    {kApplicationKeywords, foreign_line},
};

void compile_line(Compiler& c, InStream& in, Words line) {
  if (const std::optional<Section> section = keyword_value(kSections, line.word())) {
    ctl_status(c, StatusKind::kSection, section->title);
    section->parse(c, in);
  } else if (line.empty() || !run_statement(c, kStatements, in, line)) {
    // Blank lines, comments and lines that no statement took are counted here; the others were
    // counted by their handlers.
    ++c.line_number;
  }
}

}  // namespace

void ctl_parse_file(Compiler& c, std::string_view name) {
  std::string shown(name);
  str_capitalise(shown);
  // A name is refused while it is still being read, which stops endless recursion. This comes
  // before `file_name` changes, so the message names the file that holds the `include`.
  if (!c.includes.enter(name)) {
    fatal("\n\aError!  `%s' includes itself, in line %d of `%s'!\n", shown, c.line_number,
          c.file_name);
  }
  c.file_name = shown;
  c.line_number = 1;
  print("\nParsing `%s':", shown);

  InStream in(name);
  if (!in.is_open()) fatal("  \aFatal error opening `%s' for read!\n", shown);
  for (std::string line; ctl_read_line(c, in, line);) {
    ctl_cut_comment(line);
    compile_line(c, in, Words(line));
  }
  // Without this, a second `include` of the same file later on would be taken for a file that
  // includes itself.
  c.includes.leave();
}

}  // namespace velmora::ctlc
