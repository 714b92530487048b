/*
 * Compiles a menu block into a binary menu file. `parse_menu` checks that menus may come at this
 * point, `read_menu` builds the whole menu in memory, and `write_menu` writes it under the first
 * name and copies it to the others. Each line is taken apart from the left: modifiers first, then
 * a command that completes an option, the closing `end`, or a header statement. Texts go into one
 * heap and the records hold 16-bit offsets into it. Modifiers gather in `Menu::pending`, so the
 * order of the lines matters.
 */
#include "ctlc/s_menu.h"

#include <vector>

#include "ctlc/compiler.h"
#include "ctlc/menu_cmd.h"
#include "ctlc/prm_file.h"
#include "ctlc/statement.h"

namespace velmora::ctlc {
namespace {

// A menu file is a header, the options in the order of their lines, and the heap that the `o_`
// fields point into.

constexpr u16 kMenuHeapCapacity = 4096;

enum MenuFlags : u8 {
  kSilentHeader = 0x01,
  kMenuReset = 0x02,
  kMenuFileIsRip = 0x04,
  kHeaderFileIsRip = 0x08,
};

enum HelpLevels : u8 { kNovice = 0x01, kRegular = 0x02, kExpert = 0x04, kAllHelpLevels = 0x07 };

// Where the help levels of each display file lie in `file_levels`.
constexpr unsigned kMenuFileShift = 0;
// The levels need three bits, so a shift of 4 keeps the header file's apart from the menu file's:
// novice and expert, 0x05, become 0x50.
constexpr unsigned kHeaderFileShift = 4;

struct MenuHeader {
  le16 header_type;
  le16 option_count;
  le16 menu_length;
  // The values given here stand when the block has no statement for the field.
  le16 option_width = 20;
  le16 menu_colour = 0xFFFF;
  le16 o_title;
  le16 o_header_file;
  le16 o_menu_file;
  u8 file_levels = 0;  ///< HelpLevels, twice
  u8 menu_flags = 0;
};
// The header is written as raw bytes, so its size and field order are the file format. Eight
// 16-bit fields and two bytes make 18.
static_assert(sizeof(MenuHeader) == 18);

// All four type bits at once. It is also how `take_modifier` recognises an option for which no
// type has been named yet.
constexpr u8 kAllAreaTypes = 0x0F;

struct MenuOption {
  le16 command;
  le16 o_access;
  Reserved<4> after_access;
  le16 modifiers;
  le16 o_description;
  le16 o_second_text;
  le16 o_argument;
  u8 area_types = kAllAreaTypes;
  Reserved<9> after_area_types;
};
// Options are written as raw bytes one after the other, so the reserved bytes must stay for the
// later fields to keep their places.
static_assert(sizeof(MenuOption) == 26);

constexpr u16 kMinOptionWidth = 6;
constexpr u16 kMaxOptionWidth = 80;

constexpr Keyword<u16> kHeaderTypes[] = {
    {"none", 0}, {"message", 1}, {"file", 2}, {"change", 3}, {"chat", 4},
};

constexpr Keyword<u8> kHelpLevels[] = {
    {"novice", kNovice},
    {"regular", kRegular},
    {"expert", kExpert},
};

// `then` and `else` contain the bit of `nodsp`, 0x0001, beside one of their own, 0x0008 and
// 0x0010, so either word sets it as well.
constexpr Keyword<u16> kModifiers[] = {
    {"ctl", 0x0002},    {"nodsp", 0x0001}, {"nocls", 0x0004},    {"then", 0x0009},
    {"stay", 0x0100},   {"else", 0x0011},  {"usrlocal", 0x0020}, {"usrremote", 0x0040},
    {"reread", 0x0080}, {"rip", 0x0200},   {"norip", 0x0400},
};

constexpr Keyword<u8> kAreaTypes[] = {
    {"local", 0x01},
    {"echo", 0x04},
    {"matrix", 0x02},
    {"conf", 0x08},
};

// After one of these commands the next word is the argument and the access word moves one place
// on. A command missing here would have its argument read as the access.
constexpr std::string_view kCommandsWithArgument =
    "display_menu|display_file|link_menu|menupath|key_poke|if|zul|msg_reply_area|"
    "xtern_erlvl|xtern_dos|xtern_os2|xtern_shell|xtern_run|xtern_chain|xtern_concur";

/// The menu that is being read.
struct Menu {
  MenuHeader header;
  std::vector<MenuOption> options;
  MenuOption pending;  ///< gathers modifiers, also from lines that name no command
  StringHeap heap{kMenuHeapCapacity};
};

// Gives back an offset that needs no check, since a text that the heap cannot take ends the run.
u16 menu_heap_add(Menu& menu, std::string_view text) {
  if (const std::optional<u16> offset = menu.heap.add(text)) return *offset;
  fatal("Error!  Menu file too big (option '%s')\n", text);
}

// The handlers in the table get the whole menu, while `set_choice` works on the header, so this
// passes on the part that it needs.
void header_type(Compiler& c, Menu& menu, Words value) {
  set_choice<&MenuHeader::header_type, kHeaderTypes>(c, menu.header, value);
}

void silent_header_type(Compiler& c, Menu& menu, Words value) {
  menu.header.menu_flags |= kSilentHeader;
  header_type(c, menu, value);
}

void title(Compiler&, Menu& menu, Words value) {
  menu.header.o_title = menu_heap_add(menu, value.rest());
}

/// A file that is shown at the help levels named after it; at all of them when nothing follows.
template <le16 MenuHeader::*Name, unsigned LevelShift, MenuFlags RipFlag>
void display_file(Compiler& c, Menu& menu, Words value) {
  // `menufile main novice expert rip` stores the name, gathers levels 0x01 and 0x04 into 0x05, and
  // sets the RIP flag. `rip` may stand anywhere among the levels.
  menu.header.*Name = menu_heap_add(menu, value.word());
  u8 levels = 0;
  if (value.after(1).empty()) levels = kAllHelpLevels;
  for (Words words = value.after(1); !words.empty(); words = words.after(1)) {
    if (const std::optional<u8> level = keyword_value(kHelpLevels, words.word())) {
      levels |= *level;
    } else if (is_keyword(words.word(), "rip")) {
      menu.header.menu_flags |= RipFlag;
    } else {
      ctl_unknown_statement(c, words.word());
    }
  }
  // Both display files share this byte, so the levels are added with OR; an assignment would wipe
  // those of the other file.
  menu.header.file_levels |= static_cast<u8>(levels << LevelShift);
}

void option_width(Compiler&, Menu& menu, Words value) {
  // A width outside the range is moved to the nearer end without a report: 5 becomes 6 and 200
  // becomes 80.
  menu.header.option_width = std::clamp(value.number(), kMinOptionWidth, kMaxOptionWidth);
}

template <le16 MenuHeader::*Field>
void header_number(Compiler&, Menu& menu, Words value) {
  menu.header.*Field = value.number();
}

void reset(Compiler&, Menu& menu, Words) { menu.header.menu_flags |= kMenuReset; }

constexpr Statement<Menu> kStatements[] = {
    {"menuheader", header_type},
    {"silentmenuheader", silent_header_type},
    {"title", title},
    {"menufile", display_file<&MenuHeader::o_menu_file, kMenuFileShift, kMenuFileIsRip>},
    {"headerfile", display_file<&MenuHeader::o_header_file, kHeaderFileShift, kHeaderFileIsRip>},
    {"menulength", header_number<&MenuHeader::menu_length>},
    {"optionwidth", option_width},
    {"menucolour|menucolor", header_number<&MenuHeader::menu_colour>},
    {"reset", reset},
    {kApplicationKeywords, ignore},
};

/// False when the word is no modifier.
bool take_modifier(MenuOption& option, std::string_view word) {
  if (const std::optional<u16> bits = keyword_value(kModifiers, word)) {
    option.modifiers |= *bits;
    return true;
  }
  const std::optional<u8> type = keyword_value(kAreaTypes, word);
  if (!type) return false;
  // The first type named replaces the default of all four, and the next ones add to it: `local
  // echo` takes the field from 0x0F to 0x01 and then to 0x05.
  if (option.area_types == kAllAreaTypes) option.area_types = 0;
  option.area_types |= *type;
  return true;
}

/// Completes the pending option from: command [argument] access "description" ["second text"]
void menu_option(Menu& menu, u16 code, Words words) {
  // The exchange moves the gathered modifiers into the new option and leaves a fresh one pending,
  // so that they do not carry over to the next option. The reference stays valid because nothing
  // else is added to the vector in this function.
  MenuOption& option = menu.options.emplace_back(std::exchange(menu.pending, {}));
  option.command = code;
  const std::string_view command = words.word();
  words = words.after(1);
  if (is_keyword(command, kCommandsWithArgument)) {
    // For `msg_reply_area`, an argument that begins with a full stop is stored as an empty text;
    // the word is still used up.
    const bool blank = is_keyword(command, "msg_reply_area") && words.word().starts_with('.');
    option.o_argument = menu_heap_add(menu, blank ? "" : words.word());
    words = words.after(1);
  }
  option.o_access = menu_heap_add(menu, words.word());

  // Splits what follows the access at its quotation marks. In `"Read mail" "Read"`, part 1 is the
  // description, part 2 the blank between the texts, and part 3 the second text.
  const auto quoted_part = [&](int n) { return str_word(words.rest(2), "\"", n); };
  option.o_description = menu_heap_add(menu, quoted_part(1));
  if (!quoted_part(3).empty()) option.o_second_text = menu_heap_add(menu, quoted_part(3));
}

void read_menu(Compiler& c, BlockReader& block, Menu& menu) {
  while (const std::optional<Words> line = block.next()) {
    // A line of modifiers alone ends up with no words and matches no branch below, so what it set
    // waits for the next line that names a command.
    Words words = *line;
    while (take_modifier(menu.pending, words.word())) words = words.after(1);
    if (const u16 code = menu_cmd_code(words.word()); code != 0) {
      menu_option(menu, code, words);
    } else if (is_keyword(words.word(), "end")) {
      block.stop();
    } else if (!words.empty()) {
      // A header statement takes its value from the line's second word on, even after a modifier.
      const std::string statement = format_text("%s %s", words.word(), line->rest(2));
      run_statement(c, kStatements, menu, Words(statement));
    }
  }
  menu.header.option_count = static_cast<u16>(menu.options.size());
}

void write_menu(const Compiler& c, const Menu& menu, Words names) {
  const std::string_view directory = prm_text(c, c.prm.menu_path);
  const std::string name = ctl_qualify_name(c, names.word(), directory) + ".mnu";
  ctl_write_file({.name = name, .open_error = "\n\aError opening '%s' for write!\n"},
                 {bytes_of(menu.header), bytes_of(menu.options), menu.heap.bytes()});

  // Further names get copies of the finished file, so they hold the same bytes as the first.
  for (Words others = names.after(1); !others.empty(); others = others.after(1)) {
    const std::string copy = ctl_qualify_name(c, others.word(), directory) + ".MNU";
    // Two names can lead to one file, and copying a file onto itself could destroy it, so that
    // case is passed over.
    if (!file_is_same(name, copy) && file_copy(name, copy) != 0) {
      fatal("\n\aError copying `%s' to `%s'!\n", name, copy);
    }
  }
}

}  // namespace

void parse_menu(Compiler& c, InStream& in, std::string_view names) {
  BlockReader block(c, in);
  if (names.empty()) fatal("\n\aInvalid menu statement in line %d of CTL file!\n", c.line_number);
  // This order is required even of a run that writes no menus, since the test comes before the one
  // for `flags.menus`.
  if (!(c.seen.system && c.seen.equipment && c.seen.matrix && c.seen.session)) {
    fatal(
        "\n\n\aError!  All menu statements must come AFTER the System,\n"
        "Equipment, Matrix, and Session sections!  (Maybe MENUS.CTL\n"
        "was included in the wrong spot?)\n");
  }
  // The block still has to be read to its end, or its lines would be taken for statements of the
  // control file.
  if (!c.flags.menus) return block.skip();

  // The file is not touched until the block is complete, so an error leaves the board its old menu.
  Menu menu;
  read_menu(c, block, menu);
  write_menu(c, menu, Words(names));
}

}  // namespace velmora::ctlc
