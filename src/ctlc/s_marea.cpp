/*
 * Turns the statements of a message area into its record, and keeps the message base on disk in
 * step with it. The keyword table sends each statement into a heap field, through a handler, or
 * both. `kMsgAreas` ties the steps together: the default addresses go in as a block starts, so
 * that statements can replace them; `complete_area` settles the remaining defaults and opens or
 * creates the base before the record is written; the owner is registered after that. A division
 * goes the same way, but stops before a base would be opened.
 */
#include "ctlc/s_marea.h"

#include "ctlc/area_owner.h"
#include "ctlc/cut_short.h"
#include "msgbase/vt_format.h"
#include "msgbase/vt_limits.h"
#include "support/path.h"

namespace velmora::ctlc {
namespace {

using Record = MsgAreaRecord;
using Build = AreaBuild<Record>;
using Statement = AreaStatement<Record>;

// The record's base type goes unconverted into `OpenArea`, so the values that the record stores
// have to equal the `kMapiType` ones.
static_assert(kAreaBaseSdm == kMapiTypeSdm && kAreaBaseVortel == kMapiTypeVortel);

constexpr std::size_t kMaxOwnerLength = 4;

// The statements.

struct Style {
  u16 attr = 0;
  u16 attr2 = 0;
  // 0 means that the word names no base type, and `area_style` then leaves an earlier choice
  // alone.
  u16 base_type = 0;
};

// A word adds its bits and clears none. `Loc` has no bits, so it is accepted and changes nothing.
constexpr Keyword<Style> kStyles[] = {
    {"Pvt|Private", {kAreaPvt}},
    {"Pub|Public", {kAreaPub}},
    {"ReadOnly", {kAreaReadOnly}},
    {"HiBit|HighBit", {kAreaHiBit}},
    {"Net|Matrix", {kAreaNet}},
    {"Echo|EchoMail", {kAreaEcho}},
    {"Conf|Conference", {kAreaConf}},
    {"Loc|Local", {}},
    {"Anon|Anonymous", {kAreaAnon}},
    {"NoNameKludge", {kAreaNoNameKludge}},
    {"RealName", {kAreaRealName}},
    {"Alias", {kAreaAlias}},
    {"Audit", {kAreaAudit}},
    {"Hidden", {kAreaHidden}},
    {"Attach", {kAreaAttach}},
    {"NoMailCheck", {.attr2 = kAreaNoMailCheck}},
    {"Vortel", {.base_type = kAreaBaseVortel}},
    {"*.msg|sdm", {.base_type = kAreaBaseSdm}},
};

// Pointers to members let one handler store either number: `renum max 200` sets `renum_limit` to
// 200, and `renum days 30` sets `renum_days` to 30.
constexpr Keyword<le16 Record::*> kRenumLimits[] = {
    {"max", &Record::renum_limit},
    {"days", &Record::renum_days},
};

// Bits gather over all the words, and over several style lines in one block. For the base type,
// the last word that names one wins. An unknown word is reported and the rest of the line is still
// read.
void area_style(Statement& s) {
  Record& record = s.area.record;
  for (const std::string_view word : area_arguments(s.words)) {
    if (const std::optional<Style> style = keyword_value(kStyles, word)) {
      record.attr |= style->attr;
      record.attr2 |= style->attr2;
      if (style->base_type != 0) record.base_type = style->base_type;
    } else {
      ctl_unknown_statement(s.c, word);
    }
  }
}

// The words of an area statement include its keyword, so the limit's name is word 2 and its number
// word 3. A `renum` with nothing after it is passed over without a report.
void area_renum(Statement& s) {
  const std::string_view limit = s.words.word(2);
  if (const auto field = keyword_value(kRenumLimits, limit)) {
    s.area.record.*field.value() = s.words.number(3);
  } else if (!limit.empty()) {
    ctl_unknown_statement(s.c, limit);
  }
}

/// A full stop stands for the address that the area has already.
void read_origin_address(const Compiler& c, std::string_view word, std::string_view ordinal,
                         NodeAddr& address) {
  if (word.starts_with('.')) return;
  // The test for an empty word has to come first, since `front` needs at least one character. The
  // report does not end the statement.
  if (word.empty() || !is_digit(word.front())) {
    ctl_report(c, "\a\nWarning!  %s word after 'Origin' on line %d must be a network address.\n",
               ordinal, c.line_number);
  }
  addr_parse(word, address);
}

/// origin <address> <address> <text>
void area_origin(Statement& s) {
  // In `origin 1:2/3 . Hello there`, word 2 sets the primary address, the full stop keeps the
  // second one, and the value shrinks to "Hello there", which is what belongs in `o_origin`.
  read_origin_address(s.c, s.words.word(2), "First", s.area.record.addr_primary);
  read_origin_address(s.c, s.words.word(3), "Second", s.area.record.addr_second);
  s.value = s.words.rest(4);
}

// The owner waits in the build, outside the record, until `register_owner` picks it up. One that
// is too long is reported and cut, not refused: "ABCDE" is kept as "ABCD".
void area_owner(Statement& s) {
  s.area.owner = s.value.substr(0, kMaxOwnerLength);
  if (s.value.size() > kMaxOwnerLength) {
    ctl_report(s.c, "\n\aError!  Owner \"%s\" is too long (must be <= %d chars)\n", s.value,
               kMaxOwnerLength);
  }
}

void area_msg_barricade(Statement& s) {
  area_barricade(s, "\n\aError!  Two arguments required for Barricade keyword on line %d!\n");
}

// An entry gives a handler, a heap field, or both; with both, the handler settles the value that
// the field is to hold. `app` has neither, so the line is recognised and leaves nothing in the
// record.
constexpr AreaKeyword<Record> kKeywords[] = {
    {"acs", nullptr, &Record::o_acs},
    {"path", area_path_value, &Record::o_path},
    {"tag", nullptr, &Record::o_tag},
    {"desc|description", nullptr, &Record::o_desc},
    {"origin", area_origin, &Record::o_origin},
    {"owner", area_owner},
    {"menuname", area_menuname},
    {"override", area_override},
    {"style", area_style},
    {"renum", area_renum},
    {"barricade", area_msg_barricade},
    {"app|application"},
    {"attachpath", nullptr, &Record::o_attachpath},
};

// The message base.

/// A base that a creation cut short has a data file without its header, which no open passes: it is
/// made afresh, unless its index holds messages. A base whose index is missing beside a data file
/// that holds messages no open passes either, and no create may empty it. True when it was cleared.
bool clear_cut_short_base(const Compiler& c, const std::string& name) {
  const std::string data = name + std::string(kVtDataExtension);
  const std::string index = name + std::string(kVtIndexExtension);
  // The order matters to the test below, which takes entry 0 for the data file and entry 1 for the
  // index.
  const SetFile files[] = {{data, header_file_state(data, sizeof(VtBaseHeader))},
                           {index, base_file_state(index, 0)}};
  // In any other state the open failed for some other reason, so nothing is cleared and the caller
  // goes on to look at the directory.
  if (files[0].state != FileState::kCutShort && files[1].state != FileState::kMissing) return false;
  const CutShortSet left = clear_cut_short(files);
  if (left.beside_data) {
    // `left.left` names the file that is missing or cut short, so the other one of the pair is the
    // one said to hold messages.
    ctl_report(c,
               "\a\nError!  %s is %s, but %s holds messages.\nPut back the copy of the base that "
               "you kept.\n",
               left.left, left.missing ? "missing" : "cut short", left.left == data ? index : data);
  }
  return static_cast<bool>(left);
}

/// Opens the base, or creates it and, if need be, the directory that holds it.
OpenArea open_or_create(const Compiler& c, std::string name, u16 type) {
  // A root such as "C:\" must keep its backslash, because "C:" alone means the current directory
  // of that drive. "C:\MSG\" is longer than three characters and becomes "C:\MSG".
  constexpr std::size_t kDriveRootLength = std::string_view("C:\\").size();
  if (name.size() > kDriveRootLength) str_strip_trailing(name, '\\');
  // DOS has no file that is all extension, and the host would hide it.
  if (type == kAreaBaseVortel && path_leaf(name).empty()) return {};

  // Tried before anything else, so that a base that opens or can be created at once causes neither
  // clearing nor a question about a directory.
  if (OpenArea base(name, AreaMode::kOpenOrCreate, type); base) return base;
  if (type == kAreaBaseVortel && clear_cut_short_base(c, name)) {
    if (OpenArea base(name, AreaMode::kOpenOrCreate, type); base) return base;
  }
  // The directory is what stands before the last separator: for "C:\MSG\GEN" it is "C:\MSG". The
  // last attempt is returned whether it succeeded or not, so the caller has to test it.
  ctl_ensure_dir(c, name.substr(0, name.find_last_of(":\\/")));
  return {name, AreaMode::kOpenOrCreate, type};
}

/// A limit of 0 leaves the base's own as it is.
void msgbase_prepare(const Compiler& c, std::string_view path, u16 type, u16 days, u16 maximum,
                     u16 kept) {
  OpenArea base = open_or_create(c, std::string(path), type);
  if (!base) {
    ctl_report(c, "\a\nError creating area %s!\n", path);
    return;
  }
  const auto limit = [](u16 value) { return value == 0 ? kVtKeepLimit : u32{value}; };
  // For other types the short circuit makes this true without calling `vt_set_limits`, which is
  // meant for a Vortel base.
  const bool limits_set = type != kAreaBaseVortel ||
                          vt_set_limits(base.get(), limit(maximum), limit(kept), limit(days));
  // `close` stands first in the test, so the base is closed explicitly even when the limits were
  // not taken, and a failed close is reported like a failed update.
  if (!base.close() || !limits_set) ctl_report(c, "\a\nError updating area %s!\n", path);
}

// What the writer does for a message area.

/// A point's second address is the next one that the system has.
void set_default_addresses(const Compiler& c, Build& area) {
  const NodeAddr& first = c.prm.addresses[0];
  const NodeAddr& second = c.prm.addresses[1];
  area.record.addr_primary = first;
  // With 1:2/3.4 first and 1:2/9 second, the area gets both. Without a point in the first, or with
  // a second whose zone is 0, the first address fills both fields.
  area.record.addr_second = first.point != 0 && second.zone != 0 ? second : first;
}

// The base type must be settled before this runs, as an unset 0 would count as not Vortel. Only
// the refused bit is cleared, and the area is still written.
void refuse_unless_vortel(const Compiler& c, Record& record, u16 style, std::string_view name) {
  if ((record.attr & style) == 0 || record.base_type == kAreaBaseVortel) return;
  ctl_report(c, "\n\aError!  Style %s can only be used in Vortel areas! (area ending on line %d)\n",
             name, c.line_number);
  record.attr &= static_cast<u16>(~style);
}

// The order counts: the base type is needed for the path, the base and the style checks, and the
// path has to lose its backslash before it is used to open the base.
void complete_area(const Compiler& c, Build& area) {
  Record& record = area.record;
  if (record.base_type == 0) record.base_type = kAreaBaseVortel;
  if ((record.attr & (kAreaPvt | kAreaPub)) == 0) record.attr |= kAreaPub;
  // The path of a Vortel base names its files, not a directory.
  if (record.base_type == kAreaBaseVortel) area.heap.strip_trailing(record.o_path, '\\');
  // A division has a record but no message base, so it takes the defaults above and nothing more.
  if (record.is_division()) return;

  msgbase_prepare(c, area.heap.text(record.o_path), record.base_type, record.renum_days,
                  record.renum_limit, record.renum_kept);
  refuse_unless_vortel(c, record, kAreaAudit, "Audit");
  refuse_unless_vortel(c, record, kAreaAttach, "Attach");
}

void register_owner(Compiler& c, Build& area) {
  if (!area.owner.empty()) owner_record(c, area.name(), area.owner);
}

constexpr AreaMessages kMessages = {
    .no_base_name =
        "Error!  MSGAREA.CTL cannot be GRALTed separately.  Use\n"
        "\"GRALT VEL\" and ensure that you have a \"Messages marea\"\n"
        "keyword in the Session Section.\n",
    .cannot_open_data = "\nCan't open msg area data file %s!\n",
    .cannot_write_magic = "\aError writing key to msg data file %s\n",
    .cannot_open_index = "\nCan't open msg area index file %s!\n",
    .cannot_read_first = "Error reading final msg area data!\n",
    .cannot_write_first = "Error writing final msg area data!\n",
    .unmatched_division_end =
        "\n\aError!  MsgDivisionEnd on line %d has no correspondig MsgDivisionBegin!\n",
};

}  // namespace

// A constexpr object at namespace scope has internal linkage unless it was declared `extern`
// before, so this file must include its header for other files to link to the table.
constexpr AreaDescription<Record> kMsgAreas = {
    .wanted = &RunFlags::msg_areas,
    .set = &AreaState::msg,
    .base_name = &PrmRecord::msg_area_data,
    .messages = kMessages,
    .keywords = kKeywords,
    .division_bits = &Record::attr,
    .division_file = &Record::o_path,
    .start_block = set_default_addresses,
    .before_write = complete_area,
    .after_write = register_owner,
};

}  // namespace velmora::ctlc
