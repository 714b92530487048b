/*
 * Turns the lines of a Colours block into attribute bytes in c.colours and writes them out as
 * colours.dat. Each line goes to colour_statement, which looks up the item in a table and lets
 * colour_spec work out the byte from the remaining words, with colour_value translating the names.
 * An item that the block does not mention keeps the value it had, so colours_write gives a full
 * file even after a short block. It must run after the parsing, and once the system path is known.
 */
#include "ctlc/s_colour.h"

#include "ctlc/compiler.h"
#include "ctlc/prm_file.h"
#include "ctlc/statement.h"

namespace velmora::ctlc {
namespace {

constexpr unsigned kBlink = 0x80;
constexpr unsigned kBackgroundMask = 0x07;
constexpr unsigned kBackgroundShift = 4;

// From 8 up, each value is the bright form of the colour 8 below it: red is 4 and lightred 12,
// brown is 6 and yellow 14.
constexpr Keyword<u8> kColourNames[] = {
    {"black", 0},     {"blue", 1},          {"green", 2},
    {"cyan", 3},      {"red", 4},           {"magenta", 5},
    {"brown", 6},     {"grey|gray", 7},     {"darkgrey|darkgray", 8},
    {"lightblue", 9}, {"lightgreen", 10},   {"lightcyan", 11},
    {"lightred", 12}, {"lightmagenta", 13}, {"yellow", 14},
    {"white", 15},
};

struct ColourItem {
  // Words are separated by spaces and alternatives by '|', so "menu name|highlight|text" stands
  // for three items that begin with "menu".
  std::string_view keywords;
  u8 ConsoleColours::*target;  ///< null for an item of an older version
};

constexpr ColourItem kItems[] = {
    {"menu name|highlight|text", nullptr},
    {"hotflash bar|more|clear", nullptr},
    {"file name|size|date|desc|find|offline|new", nullptr},
    {"message from|fromtxt|to|totxt|subj|subjtxt|attrib|date|address|locus|body|quote|kludge",
     nullptr},
    {"fsr msgnum|msglinks|attribute|msginfo|date|address|static|border", nullptr},
    {"status bar", &ConsoleColours::status_bar},
    {"status chat", &ConsoleColours::status_chat},
    {"status key", &ConsoleColours::status_key},
    {"popup text", &ConsoleColours::popup_text},
    {"popup border", &ConsoleColours::popup_border},
    {"popup highlight", &ConsoleColours::popup_highlight},
    {"popup list", &ConsoleColours::popup_list},
    {"popup lselect", &ConsoleColours::popup_lselect},
    {"wfc status", &ConsoleColours::wfc_status},
    {"wfc statusbor", &ConsoleColours::wfc_statusbor},
    {"wfc modem", &ConsoleColours::wfc_modem},
    {"wfc modembor", &ConsoleColours::wfc_modembor},
    {"wfc keys", &ConsoleColours::wfc_keys},
    {"wfc keysbor", &ConsoleColours::wfc_keysbor},
    {"wfc activity", &ConsoleColours::wfc_activity},
    {"wfc activitybor", &ConsoleColours::wfc_activitybor},
    {"wfc name", &ConsoleColours::wfc_name},
    {"wfc line", &ConsoleColours::wfc_line},
};

/// Messages name an item by both its words, whichever of them is wrong.
void colour_statement(Compiler& c, Words line) {
  const std::string name = format_text("%s %s", line.word(1), line.word(2));
  const auto* const item = std::ranges::find_if(
      kItems, [&](const ColourItem& row) { return match_keywords(row.keywords, line).complete; });
  if (item == std::end(kItems)) {
    ctl_unknown_statement(c, name);
  } else if (item->target == nullptr) {
    // The colours on such a line are not looked at, so a misspelt one there brings no message of
    // its own.
    ctl_report(c,
               "\n\aWarning!  Colour definition statement '%s' is\n"
               "obsolete in this version of Velmora (line %d of '%s').\n",
               name, c.line_number, c.file_name);
  } else {
    // Words 1 and 2 name the item, so the colours begin at word 3.
    c.colours.*item->target = colour_spec(c, line.rest(3));
  }
}

}  // namespace

void parse_colours(Compiler& c, InStream& in) {
  BlockReader block(c, in);
  while (const std::optional<Words> line = block.next()) colour_statement(c, *line);
  c.seen.colours = true;
}

u8 colour_spec(const Compiler& c, std::string_view text) {
  unsigned blink = 0;
  unsigned background = 0;
  unsigned foreground = 0;
  // A later word replaces an earlier one of the same sort: "red blue" gives a blue foreground. An
  // empty text gives 0, black on black.
  for (Words words(text); !words.empty(); words = words.after(1)) {
    if (is_keyword(words.word(), "blink|blinking")) {
      blink = kBlink;
    } else if (is_keyword(words.word(), "on")) {
      // The word after "on" is used up here, so that the next round does not take it for the
      // foreground. If "on" is the last word, the background stays as it was.
      words = words.after(1);
      // The background has only three bits, so a bright colour loses its top bit: "on yellow"
      // turns 14 into 6, which is brown. Without the mask that bit would end up in the blink
      // position.
      if (!words.empty()) background = colour_value(c, words.word()) & kBackgroundMask;
    } else {
      foreground = colour_value(c, words.word());
    }
  }
  // The shift binds tighter than the '|'. For "blink yellow on red" this is 0x80 | 0x40 | 0x0E, or
  // 0xCE.
  return static_cast<u8>(blink | background << kBackgroundShift | foreground);
}

u8 colour_value(const Compiler& c, std::string_view name) {
  const std::optional<u8> value = keyword_value(kColourNames, name);
  if (!value) ctl_report(c, "\n\aInvalid colour `%s'\n", name);
  return value.value_or(0);
}

void colours_write(const Compiler& c) {
  // The struct is written byte for byte, so the order of its fields is the file format.
  ctl_write_file({.name = format_text("%scolours.dat", prm_text(c, c.prm.sys_path)),
                  .open_error = "Can't open colour data file (`%s')!  Aborting...\n",
                  .write_error = "Can't write to %s\n"},
                 {bytes_of(c.colours)});
}

}  // namespace velmora::ctlc
