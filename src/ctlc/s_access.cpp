/*
 * Reads the access classes of a control file, answers questions about them and writes the access
 * file. access_parse fills one class from its block and hands it to access_add_class, which checks
 * it and inserts it into a list kept in ascending order of level. The lookups rely on that order:
 * priv_text_find turns a text into a level, priv_level_index a level into an index, and
 * access_class_at an index into a class. Classes with an old level are also copied to the
 * parameter record, so they must be read before that is written.
 */
#include "ctlc/s_access.h"

#include <cstdlib>

#include "ctlc/compiler.h"
#include "ctlc/prm_file.h"
#include "ctlc/statement.h"
#include "formats/legacy_area.h"

namespace velmora::ctlc {
namespace {

/// The access file is this, the classes by level, and their heap with one more zero byte.
struct AccessHeader {
  le32 magic = 0x8F7C9321;
  le16 header_size = sizeof(AccessHeader);
  le16 class_count;
  le16 class_size = sizeof(AccessClass);
  le16 heap_size;
};
static_assert(sizeof(AccessHeader) == 12);

// A class holds its speeds in units of 100, so 2400 is stored as 24. add_legacy_priv multiplies
// them back for the old records.
constexpr u16 kBaudUnit = 100;

/// What may follow the class name in an access string.
constexpr std::string_view kAfterClassName = " \t/,-=+<>()&|";

// A word may stand for several bits, as "nolimits" does.
constexpr Keyword<u32> kClassFlagWords[] = {
    {"uploadany", kClassUploadAny},
    {"dloadhidden", kClassDownloadHidden},
    {"showallfiles", kClassShowAllFiles},
    {"showhidden", kClassShowHidden},
    {"hide", kClassHide},
    {"hangup", kClassHangup},
    {"nofilelimit", kClassNoFileLimit},
    {"notimelimit", kClassNoTimeLimit},
    {"nolimits", kClassNoFileLimit | kClassNoTimeLimit},
};

constexpr Keyword<u32> kMailFlagWords[] = {
    {"showpvt", kMailShowPrivate},     {"editor", kMailEditor},
    {"localeditor", kMailLocalEditor}, {"netfree", kMailNetFree},
    {"msgattrany", kMailAnyAttribute}, {"writerdonly", kMailWriteReadOnly},
    {"norealname", kMailNoRealName},
};

// The cast to u8 keeps a character above 127 from turning into a large number by sign extension. 0
// means no key, and check_new_class doesn't compare it.
u16 key_of(std::string_view text) {
  return text.empty() ? u8{0} : static_cast<u8>(to_upper(text.front()));
}

void key(Compiler&, AccessClass& access, Words value) { access.class_key = key_of(value.word()); }

// The description starts out as the class name, so repeating that text adds nothing to the heap.
void description(Compiler& c, AccessClass& access, Words value) {
  if (value.rest() != c.access.heap.text(access.o_class_desc)) {
    access.o_class_desc = access_heap_add(c, value.rest());
  }
}

void alias(Compiler& c, AccessClass& access, Words value) {
  access.o_alias = access_heap_add(c, value.rest());
}

template <le16 AccessClass::*Field>
void set_baud(Compiler&, AccessClass& access, Words value) {
  access.*Field = static_cast<u16>(value.number<i32>() / kBaudUnit);
}

// Only a name without any backslash gets the misc path in front. One with a directory, even a
// relative one, is stored as it is.
void login_file(Compiler& c, AccessClass& access, Words value) {
  std::string name(value.word());
  if (name.find('\\') == std::string::npos) name.insert(0, prm_text(c, c.prm.misc_path));
  access.o_login_file = access_heap_add(c, name);
}

// Bits are added to those already set, so several statements in a block build up one set. A word
// that is not in the table is reported and adds no bits.
template <le32 AccessClass::*Field, const auto& Table>
void add_flags(Compiler& c, AccessClass& access, Words value) {
  for (; !value.empty(); value = value.after(1)) {
    const std::optional<u32> bits = keyword_value(Table, value.word());
    if (!bits) ctl_unknown_statement(c, value.word());
    access.*Field |= bits.value_or(0);
  }
}

/// Decimal, or hexadecimal after one of its marks. What is no number changes nothing.
void user_flags(Compiler&, AccessClass& access, Words value) {
  std::string digits(value.word());
  int base = 10;
  // The marks are compared with the original word, and as they begin with different characters, at
  // most one fits. "$1F", "x1F" and "0x1F" all leave "1F" in base 16, which is 31. Without a mark
  // "31" is read in base 10.
  for (const std::string_view mark : {"$", "x", "0x"}) {
    if (!starts_with_nocase(value.word(), mark)) continue;
    digits.erase(0, mark.size());
    base = 16;
  }
  char* end = nullptr;
  const u64 number = std::strtoull(digits.c_str(), &end, base);
  // strtoull leaves `end` at the start when it finds no digits, and the flags then keep their
  // value. Of a larger number the low 32 bits are kept.
  if (end != digits.c_str()) access.user_flags = static_cast<u32>(number);
}

constexpr Statement<AccessClass> kStatements[] = {
    {"level", set_number<&AccessClass::class_level>},
    {"desc|description", description},
    {"alias", alias},
    {"key", key},
    {"time", set_number<&AccessClass::call_time>},
    {"cume", set_number<&AccessClass::cume>},
    {"calls", set_number<&AccessClass::calls>},
    {"logonbaud|logon", set_baud<&AccessClass::logon_baud>},
    {"xferbaud|xfer", set_baud<&AccessClass::xfer_baud>},
    {"filelimit", set_number<&AccessClass::file_limit>},
    {"fileratio", set_number<&AccessClass::file_ratio>},
    {"uploadreward|reward", set_number<&AccessClass::upload_reward>},
    {"ratiofree|free", set_number<&AccessClass::ratio_free>},
    {"oldpriv", set_number<&AccessClass::old_priv>},
    {"loginfile|file", login_file},
    {"flags", add_flags<&AccessClass::class_flags, kClassFlagWords>},
    {"mailflags|mail", add_flags<&AccessClass::mail_flags, kMailFlagWords>},
    {"userflags|user", user_flags},
};

/// Reports what a new class has in common with the others. False when it is the name.
bool check_new_class(const Compiler& c, const AccessClass& added) {
  // Goes through all the classes, so one new class can cause several warnings. An equal level or
  // key is only reported and the class is still added; an equal name, in any case, drops it.
  const std::string_view name = c.access.heap.text(added.o_class_name);
  for (const AccessClass& other : c.access.classes) {
    const std::string_view other_name = c.access.heap.text(other.o_class_name);
    if (equals_nocase(name, other_name)) {
      ctl_report(c, "\nError! Class `%s' has already been defined\n", name);
      return false;
    }
    if (added.class_level == other.class_level) {
      ctl_report(c, "\nWarning! Class `%s' has the same priv level as `%s' (%d)\n", name,
                 other_name, added.class_level);
    }
    if (added.class_key != 0 && added.class_key == other.class_key) {
      ctl_report(c, "\nWarning! Class `%s' has the same priv key as `%s' (%c)\n", name, other_name,
                 added.class_key);
    }
  }
  return true;
}

// Rows are filled in the order in which the classes are added, not by level. Classes without an
// old level, or with the hidden one, take no row. Once the array is full, later classes are left
// out; rows that are never filled keep the defaults from prm_init.
void add_legacy_priv(Compiler& c, const AccessClass& access) {
  if (access.old_priv == kNoOldPriv || access.old_priv == kLegacyAreaHidden) return;
  if (c.access.legacy_count == c.prm.legacy_privs.size()) return;
  c.prm.legacy_privs[c.access.legacy_count++] = {
      .old_priv = access.old_priv,
      .cume = access.cume,
      .call_time = access.call_time,
      .file_limit = static_cast<u16>(access.file_limit),
      .file_ratio = access.file_ratio,
      .logon_baud = static_cast<u16>(access.logon_baud * kBaudUnit),
      .xfer_baud = static_cast<u16>(access.xfer_baud * kBaudUnit),
  };
}

u16 level_of(const AccessClass& access) { return access.class_level; }

}  // namespace

void access_parse(Compiler& c, InStream& in, std::string_view name) {
  BlockReader block(c, in);
  if (name.empty()) fatal("\n\aInvalid access statement in line %d of CTL file!\n", c.line_number);
  AccessClass access{.class_key = key_of(name)};
  // The name also serves as description and its first letter as key, until a statement in the
  // block replaces them.
  access.o_class_name = access.o_class_desc = access_heap_add(c, name);
  block.compile(kStatements, access);
  // Added only after the whole block, because the level that decides its place may stand on any
  // line of it.
  access_add_class(c, access);
}

void access_add_class(Compiler& c, const AccessClass& added) {
  if (!check_new_class(c, added)) return;
  std::vector<AccessClass>& classes = c.access.classes;
  // upper_bound puts a class behind those of the same level. With levels 10 and 30 present, 20
  // goes in at index 1. As priv_level_index takes the first class of a level, the one defined
  // earliest is found.
  classes.insert(std::ranges::upper_bound(classes, level_of(added), {}, level_of), added);
  add_legacy_priv(c, added);
}

// The offset stays usable for the whole run of a class through sorting, since classes hold offsets
// and not pointers.
u16 access_heap_add(Compiler& c, std::string_view text) {
  if (const std::optional<u16> offset = c.access.heap.add(text)) return *offset;
  fatal("Error!  Access file too big (`%s')\n", text);
}

void access_write(const Compiler& c) {
  const std::vector<AccessClass>& classes = c.access.classes;
  // Without classes there is no heap, not even its empty string.
  const std::string heap =
      std::string(classes.empty() ? "" : text_of(c.access.heap.bytes())) + '\0';
  // heap_size includes the additional zero byte, so it is 1 when there are no classes.
  const AccessHeader header{.class_count = static_cast<u16>(classes.size()),
                            .heap_size = static_cast<u16>(heap.size())};
  ctl_write_file({format_text("%s.dat", prm_text(c, c.prm.access_file))},
                 {bytes_of(header), bytes_of(classes), bytes_of(heap)});
}

// Reads the start of an access string. A number is returned as it stands, whether or not a class
// has that level, and the cast wraps a negative one: -2 becomes 0xFFFE. A class whose name begins
// with a digit can therefore not be reached by name.
std::optional<u16> priv_text_find(const Compiler& c, std::string_view text) {
  if (text.starts_with('-') || (!text.empty() && is_digit(text.front()))) {
    return static_cast<u16>(parse_decimal(text));
  }
  // Cuts off locks and operators, so "Sysop/1A" is looked up as "Sysop".
  const std::string_view name = text.substr(0, text.find_first_of(kAfterClassName));
  for (const AccessClass& access : c.access.classes) {
    if (equals_nocase(name, c.access.heap.text(access.o_class_name)) ||
        equals_nocase(name, c.access.heap.text(access.o_alias))) {
      return access.class_level;
    }
  }
  // Comes after the loop, so a class that was given this name takes precedence.
  if (equals_nocase(text, "noaccess")) return kPrivNoAccess;
  return std::nullopt;
}

// For callers that can't go on without a level; priv_text_find leaves the choice to the caller.
u16 priv_text_level(const Compiler& c, std::string_view text) {
  if (const std::optional<u16> level = priv_text_find(c, text)) return *level;
  fatal("\a\nInvalid priv `%s' on line %d of CTL file!\n", text, c.line_number);
}

// Finds the class of a level, or else the next one below. With levels 10, 20 and 30, level 20
// gives 1, and 25 stops at 30 and steps back to 1. Level 5 gives -1, which access_class_at
// refuses, and 31 is fatal here, as is any level when there are no classes.
int priv_level_index(const Compiler& c, u16 level) {
  const std::vector<AccessClass>& classes = c.access.classes;
  const auto found = std::ranges::lower_bound(classes, level, {}, level_of);
  if (found == classes.end()) {
    fatal("\a\nInvalid priv level `%u' on line %d of CTL file!\n", level, c.line_number);
  }
  const auto index = static_cast<int>(found - classes.begin());
  return found->class_level == level ? index : index - 1;
}

// The test covers the -1 that priv_level_index returns below the lowest class, so its result can
// be passed on unchecked.
const AccessClass& access_class_at(const Compiler& c, int index) {
  if (index < 0 || index >= std::ssize(c.access.classes)) {
    fatal("\a\nInvalid priv index `%d' on line %d of CTL file!\n", index, c.line_number);
  }
  return c.access.classes[static_cast<std::size_t>(index)];
}

}  // namespace velmora::ctlc
