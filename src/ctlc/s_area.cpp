/*
 * Turns area blocks and division statements into records for the area data files. The templates do
 * the work for both kinds, each steered by a description (kMsgAreas or kFileAreas) that names its
 * flag, its state, its keyword table and its hooks. A block goes from parse_area through
 * read_statements, which fills the record line by line, to area_write; a division writes one
 * record where it begins and one where it ends. The AreaSet of the kind carries the prefix and
 * level of the open divisions from one call to the next, so the calls must come in the order of
 * the source text.
 */
#include "ctlc/s_area.h"

#include "ctlc/area_writer.h"
#include "ctlc/s_farea.h"
#include "ctlc/s_marea.h"

namespace velmora::ctlc {
namespace {

constexpr std::size_t kMaxAreaLineLength = 119;
constexpr std::size_t kMaxFullNameLength = 119;
constexpr std::string_view kCommentMarks = "%;";

void area_bad_name(const Compiler& c) {
  ctl_report(c, "\n\aError!  Invalid character ('.') in area/division name on line %d!\n",
             c.line_number);
}

/// The text behind the names of the open divisions. The board has no room for a longer one.
std::string qualified(const Compiler& c, const AreaSet& set, std::string_view text) {
  // With the divisions "a" and "b" open the prefix is "a.b.", and the text "c" gives "a.b.c". A
  // result of 119 characters passes and one of 120 is fatal.
  std::string full = set.prefix + std::string(text);
  if (full.size() > kMaxFullNameLength) {
    fatal(
        "\n\aError!  Area/division name `%s' on line %d of CTL file is too long (must be <= %d "
        "chars)\n",
        full, static_cast<u16>(c.line_number - 1), kMaxFullNameLength);
  }
  return full;
}

template <class Record>
void carry_out(const Compiler& c, AreaBuild<Record>& area,
               std::span<const AreaKeyword<Record>> keywords, Words words) {
  const std::string_view keyword = words.word();
  // The first row that matches wins, so the order of the table matters if two names could fit the
  // same word.
  const auto row = std::ranges::find_if(
      keywords, [&](const AreaKeyword<Record>& each) { return is_keyword(keyword, each.name); });
  if (row == keywords.end()) {
    ctl_unknown_statement(c, keyword);
    return;
  }
  AreaStatement<Record> statement{c, area, words, std::string(words.rest(2))};
  // The handler runs first because it gets the statement by reference and can change its value
  // before that is stored. A row with neither handler nor target is accepted and leaves the area
  // as it was.
  if (row->handler) row->handler(statement);
  if (row->target) area.store(row->target, statement.value);
}

/// True for the line that ends the block. With no keywords, nothing else is looked at.
template <class Record>
bool area_parse_line(Compiler& c, AreaBuild<Record>& area,
                     std::span<const AreaKeyword<Record>> keywords, std::string& line) {
  str_strip_trailing(line, '\n');
  // Everything from the first comment mark on is cut off before the words are split, so no value
  // can contain '%' or ';'. The words are views into `line`, which must stay unchanged while they
  // are in use.
  const Words words(std::string_view(line).substr(0, line.find_first_of(kCommentMarks)));
  const bool at_end = is_keyword(words.word(), "end");
  if (!at_end && !words.empty() && !keywords.empty()) carry_out(c, area, keywords, words);
  // Counted only after the statement has been carried out, so that messages name the line being
  // read. The line with "end" counts too.
  ++c.line_number;
  return at_end;
}

template <class Record>
void read_statements(Compiler& c, InStream& in, AreaBuild<Record>& area,
                     std::span<const AreaKeyword<Record>> keywords) {
  std::string line;
  // The loop also stops when there are no more lines, and the caller is not told which of the two
  // ended the block.
  while (ctl_read_line(c, in, line, kMaxAreaLineLength)) {
    if (area_parse_line(c, area, keywords, line)) return;
  }
}

/// A record at the level of the open divisions, with the files ready to take it.
template <class Record>
AreaBuild<Record> start_record(Compiler& c, const AreaDescription<Record>& kind) {
  // The level is copied here, so the moment of this call decides it: division_begin calls before
  // raising the level, division_end after lowering it.
  area_write_open(c, kind);
  AreaBuild<Record> area;
  area.record.division_level = (c.areas.*kind.set).level;
  return area;
}

template <class Record>
void parse_area(Compiler& c, const AreaDescription<Record>& kind, InStream& in,
                std::string_view name) {
  if (name.find('.') != std::string_view::npos) area_bad_name(c);
  // An unwanted block must still be read up to its "end", or its statements would be left for the
  // caller to read. The empty keyword list makes area_parse_line skip them without a message.
  if (!(c.flags.*kind.wanted)) {
    AreaBuild<Record> unused;
    read_statements(c, in, unused, {});
    return;
  }
  const std::string full_name = qualified(c, c.areas.*kind.set, name);
  AreaBuild<Record> area = start_record(c, kind);
  area.store(&Record::o_name, full_name);
  // The hook sees a record that has its level and name but no statements yet, so whatever it sets
  // can still be overridden by the block.
  if (kind.start_block) kind.start_block(c, area);
  read_statements(c, in, area, kind.keywords);
  area_write(c, kind, area);
}

template <class Record>
void division_begin(Compiler& c, const AreaDescription<Record>& kind, std::string_view name,
                    std::string_view acs, std::string_view file, std::string_view description) {
  if (!(c.flags.*kind.wanted)) return;
  if (name.find('.') != std::string_view::npos) area_bad_name(c);
  AreaSet& set = c.areas.*kind.set;
  const std::string full_name = qualified(c, set, name);
  // The name is qualified a second time with its full stop, which counts towards the limit: a
  // division's full name can have 118 characters at most. This must follow the line above, which
  // needs the prefix without the new division.
  set.prefix = qualified(c, set, std::string(name) + '.');

  AreaBuild<Record> division = start_record(c, kind);
  division.store(&Record::o_name, full_name);
  division.store(&Record::o_desc, description);
  division.store(&Record::o_acs, acs);
  division.store(kind.division_file, file);
  division.record.*kind.division_bits = kAreaDivisionBegin;
  area_write(c, kind, division);
  // Raised only after the record is written, so an outermost division has level 0 and the areas in
  // it level 1.
  ++set.level;
}

template <class Record>
void division_end(Compiler& c, const AreaDescription<Record>& kind) {
  if (!(c.flags.*kind.wanted)) return;
  AreaSet& set = c.areas.*kind.set;
  // An empty prefix means that no division is open; the statement is then reported and writes
  // nothing.
  if (set.prefix.empty()) {
    ctl_report(c, kind.messages.unmatched_division_end, c.line_number);
    return;
  }
  // The last full stop goes first, so that the search finds the one before it: "a.b." becomes
  // "a.b" and then "a.", while "a." becomes "a" and then an empty prefix.
  set.prefix.pop_back();
  const std::size_t stop = set.prefix.rfind('.');
  set.prefix.resize(stop == std::string::npos ? 0 : stop + 1);
  // A name with a full stop in it has added more to the prefix than to the level.
  if (set.level > 0) --set.level;

  AreaBuild<Record> division = start_record(c, kind);
  division.store(&Record::o_acs, "");
  division.record.*kind.division_bits = kAreaDivisionEnd;
  area_write(c, kind, division);
}

}  // namespace

void parse_msg_area(Compiler& c, InStream& in, std::string_view name) {
  parse_area(c, kMsgAreas, in, name);
}

void parse_file_area(Compiler& c, InStream& in, std::string_view name) {
  parse_area(c, kFileAreas, in, name);
}

void msg_division_begin(Compiler& c, std::string_view name, std::string_view acs,
                        std::string_view file, std::string_view description) {
  division_begin(c, kMsgAreas, name, acs, file, description);
}

void file_division_begin(Compiler& c, std::string_view name, std::string_view acs,
                         std::string_view file, std::string_view description) {
  division_begin(c, kFileAreas, name, acs, file, description);
}

void msg_division_end(Compiler& c) { division_end(c, kMsgAreas); }
void file_division_end(Compiler& c) { division_end(c, kFileAreas); }

void area_finish_msg(Compiler& c) { area_write_msg(c, nullptr, /*final=*/true); }
void area_finish_file(Compiler& c) { area_write_file(c, nullptr, /*final=*/true); }

}  // namespace velmora::ctlc
