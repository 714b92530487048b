/*
 * Finds a display word's row by its name or by its code, and spells a colour attribute as a
 * bracket of source. One constant table feeds both lookups: two hash indexes are filled from it
 * while compiling, so they follow a row that is added or moved. A lookup gives a row number, which
 * `tok_row` turns into the entry. The comparison words have an index of their own, by `op_id`,
 * built when it is called for. The colour brackets are spelt from a separate list of names, which
 * has to agree with the table's colour rows.
 */
#include "display/token_table.h"

#include <string>

namespace velmora::display {

using enum Handler;

// Name, op_id, colour, code, handler.
constexpr std::array<TokenEntry, 273> kTokenTable = {{
    {"1equal", 0, -1, "\x10\x51\x31"},
    {"1file", 0, -1, "\x10\x31"},
    {"1xclude", 0, -1, "\x10\x58\x31"},
    {"2equal", 0, -1, "\x10\x51\x32"},
    {"2file", 0, -1, "\x10\x32"},
    {"2xclude", 0, -1, "\x10\x58\x32"},
    {"3equal", 0, -1, "\x10\x51\x33"},
    {"3file", 0, -1, "\x10\x33"},
    {"3xclude", 0, -1, "\x10\x58\x33"},
    {"4equal", 0, -1, "\x10\x51\x34"},
    {"4file", 0, -1, "\x10\x34"},
    {"4xclude", 0, -1, "\x10\x58\x34"},
    {"5equal", 0, -1, "\x10\x51\x35"},
    {"5file", 0, -1, "\x10\x35"},
    {"5xclude", 0, -1, "\x10\x58\x35"},
    {"6equal", 0, -1, "\x10\x51\x36"},
    {"6file", 0, -1, "\x10\x36"},
    {"6xclude", 0, -1, "\x10\x58\x36"},
    {"7equal", 0, -1, "\x10\x51\x37"},
    {"7file", 0, -1, "\x10\x37"},
    {"7xclude", 0, -1, "\x10\x58\x37"},
    {"8equal", 0, -1, "\x10\x51\x38"},
    {"8file", 0, -1, "\x10\x38"},
    {"8xclude", 0, -1, "\x10\x58\x38"},
    {"above", 7, -1, "", kComparison},
    {"access", 0, -1, "\x10\x61", kAccess},
    {"accessfile", 0, -1, "\x10\x66", kAccessFile},
    {"acs", 0, -1, "\x10\x61", kAccess},
    {"acsfile", 0, -1, "\x10\x66", kAccessFile},
    {"addr", 0, -1, ""},
    {"ae", 12, -1, "", kComparison},
    {"alist_file", 0, -1, "\x17\x6c\x46"},
    {"alist_msg", 0, -1, "\x17\x6c\x4d"},
    {"ansopt", 0, -1, "\x06\x16"},
    {"ansreq", 0, -1, "\x06\x15"},
    {"apb", 0, -1, "\x17\x61"},
    {"b1200", 0, -1, "\x17\x02\x31"},
    {"b2400", 0, -1, "\x17\x02\x32"},
    {"b9600", 0, -1, "\x17\x02\x39"},
    {"be", 13, -1, "", kComparison},
    {"bell", 0, -1, "\x07"},
    {"below", 8, -1, "", kComparison},
    {"bg", 0, -1, "", kBg},
    {"black", 0, 0, "\x16\x01\x10\x80"},
    {"blink", 0, -1, "\x16\x02"},
    {"blue", 0, 1, "\x16\x01\x10\x81"},
    {"bright", 0, -1, "", kBright},
    {"brown", 0, 6, "\x16\x01\x10\x86"},
    {"bs", 0, -1, "\x08"},
    {"chat_avail", 0, -1, "\x17\x63\x41"},
    {"chat_notavail", 0, -1, "\x17\x63\x4e"},
    {"choice", 0, -1, "\x0f\x55"},
    {"city", 0, -1, "\x06\x03"},
    {"ckoff", 0, -1, "\x02"},
    {"ckon", 0, -1, "\x03"},
    {"clear_stacked", 0, -1, "\x17\x4f"},
    {"cleol", 0, -1, "\x16\x07"},
    {"cleos", 0, -1, "\x16\x0f"},
    {"cls", 0, -1, "\x0c"},
    {"col80", 0, -1, "\x17\x38"},
    {"color", 0, -1, "\x0f\x45"},
    {"colour", 0, -1, "\x0f\x45"},
    {"comment", 0, -1, "", kComment},
    {"copy", 0, -1, "", kCopy},
    {"cr", 0, -1, "\x0d"},
    {"cyan", 0, 3, "\x16\x01\x10\x83"},
    {"darkgray", 0, 8, "\x16\x01\x10\x88"},
    {"darkgrey", 0, 8, "\x16\x01\x10\x88"},
    {"date", 0, -1, "\x06\x04"},
    {"decimal", 0, -1, "\x25\x64"},
    {"delete", 0, -1, "\x17\x44"},
    {"dim", 0, -1, "", kDim},
    {"display", 0, -1, "\x0f\x53"},
    {"dl", 0, -1, "\x06\x18"},
    {"dos", 0, -1, "\x0f\x43"},
    {"down", 0, -1, "\x16\x04"},
    {"download", 0, -1, "\x17\x4a"},
    {"endcolor", 0, -1, "\x0f\x65"},
    {"endcolour", 0, -1, "\x0f\x65"},
    {"endrip", 0, -1, "\x0f\x49"},
    {"enter", 0, -1, "\x01"},
    {"eq", 3, -1, "", kComparison},
    {"equal", 9, -1, "", kComparison},
    {"exit", 0, -1, "\x17\x45"},
    {"expert", 0, -1, "\x17\x48\x45"},
    {"expiry_date", 0, -1, "\x17\x79\x44"},
    {"expiry_time", 0, -1, "\x17\x79\x54"},
    {"fg", 0, -1, "", kFg},
    {"file", 0, -1, "\x17\x4e\x46"},
    {"file_carea", 0, -1, "\x17\x06\x41"},
    {"file_cname", 0, -1, "\x17\x06\x4e"},
    {"file_darea", 0, -1, "\x17\x06\x44"},
    {"file_sarea", 0, -1, "\x17\x06\x64"},
    {"filenew", 0, -1, "\x17\x66"},
    {"first", 0, -1, "\x06\x06"},
    {"fname", 0, -1, "\x06\x06"},
    {"ge", 5, -1, "", kComparison},
    {"goto", 0, -1, "\x0f\x56", kGoto},
    {"gray", 0, 7, "\x16\x01\x10\x87"},
    {"green", 0, 2, "\x16\x01\x10\x82"},
    {"grey", 0, 7, "\x16\x01\x10\x87"},
    {"gt", 1, -1, "", kComparison},
    {"hangup", 0, -1, "\x06\x0e"},
    {"hex", 0, -1, "\x25\x78"},
    {"hotflash", 0, -1, "\x17\x48\x48"},
    {"hotkeys", 0, -1, "\x17\x68"},
    {"ibmchars", 0, -1, "\x17\x64"},
    {"ifentered", 0, -1, "\x17\x65"},
    {"ifexist", 0, -1, "\x17\x69"},
    {"iffse", 0, -1, "\x17\xde"},
    {"iffsr", 0, -1, "\x17\x0d\x52"},
    {"ifkey", 0, -1, "\x17\x6b\x49"},
    {"iflang", 0, -1, "\x17\x42"},
    {"ifnotkey", 0, -1, "\x17\x6b\x4e"},
    {"iftask", 0, -1, "\x17\x62"},
    {"iftime", 0, -1, "\x17\x74", kIfTime},
    {"incity", 0, -1, "\x17\x52"},
    {"include", 0, -1, "", kInclude},
    {"islocal", 0, -1, "\x17\x49\x4c"},
    {"isremote", 0, -1, "\x17\x49\x52"},
    {"jump", 0, -1, "\x0f\x56", kGoto},
    {"key1", 0, -1, "\x17\x54\x31"},
    {"key2", 0, -1, "\x17\x54\x32"},
    {"key3", 0, -1, "\x17\x54\x33"},
    {"key4", 0, -1, "\x17\x54\x34"},
    {"key5", 0, -1, "\x17\x54\x35"},
    {"key6", 0, -1, "\x17\x54\x36"},
    {"key7", 0, -1, "\x17\x54\x37"},
    {"key8", 0, -1, "\x17\x54\x38"},
    {"key_poke", 0, -1, "\x17\x50"},
    {"keyoff", 0, -1, "\x17\x6b\x46"},
    {"keyon", 0, -1, "\x17\x6b\x4f"},
    {"label", 0, -1, "", kLabel},
    {"language", 0, -1, "\x0f\x4c"},
    {"lastcall", 0, -1, "\x17\x01"},
    {"lastuser", 0, -1, "\x17\x0b"},
    {"le", 6, -1, "", kComparison},
    {"leave_comment", 0, -1, "\x17\x4b"},
    {"left", 0, -1, "\x16\x05"},
    {"length", 0, -1, "\x06\x0c"},
    {"lf", 0, -1, "\x0a"},
    {"lightblue", 0, 9, "\x16\x01\x10\x89"},
    {"lightcyan", 0, 11, "\x16\x01\x10\x8b"},
    {"lightgray", 0, 8, "\x16\x01\x10\x88"},
    {"lightgreen", 0, 10, "\x16\x01\x10\x8a"},
    {"lightgrey", 0, 8, "\x16\x01\x10\x88"},
    {"lightmagenta", 0, 13, "\x16\x01\x10\x8d"},
    {"lightred", 0, 12, "\x16\x01\x10\x8c"},
    {"link", 0, -1, "\x17\x4c"},
    {"load", 0, -1, "", kLoad},
    {"locate", 0, -1, "\x16\x08", kLocate},
    {"log", 0, -1, "\x17\x41"},
    {"lt", 2, -1, "", kComparison},
    {"magenta", 0, 5, "\x16\x01\x10\x05"},
    {"menu", 0, -1, "\x0f\x52"},
    {"menu_cmd", 0, -1, "\x17\x72", kMenuCmd},
    {"menupath", 0, -1, "\x17\x4d"},
    {"message", 0, -1, "\x17\x4e\x4d"},
    {"minutes", 0, -1, "\x06\x0b"},
    {"more", 0, -1, "\x04"},
    {"moreoff", 0, -1, "\x0b"},
    {"moreon", 0, -1, "\x05"},
    {"msg_attr", 0, -1, "\x17\x0d\x42", kMsgAttr},
    {"msg_carea", 0, -1, "\x17\x0d\x41"},
    {"msg_checkmail", 0, -1, "\x17\x43"},
    {"msg_cmsg", 0, -1, "\x17\x0d\x4c"},
    {"msg_cname", 0, -1, "\x17\x0d\x4e"},
    {"msg_conf", 0, -1, "\x17\x0d\x61\x43"},
    {"msg_darea", 0, -1, "\x17\x0d\x44"},
    {"msg_echo", 0, -1, "\x17\x0d\x61\x45"},
    {"msg_fileattach", 0, -1, "\x17\x0d\x46"},
    {"msg_hmsg", 0, -1, "\x17\x0d\x48"},
    {"msg_local", 0, -1, "\x17\x0d\x61\x4c"},
    {"msg_matrix", 0, -1, "\x17\x0d\x61\x4d"},
    {"msg_next", 0, -1, "\x17\x0d\x69\x4e"},
    {"msg_nomsgs", 0, -1, "\x17\x0d\x6e\x4d"},
    {"msg_nonew", 0, -1, "\x17\x0d\x6e\x4e"},
    {"msg_noread", 0, -1, "\x17\x0d\x6e\x52"},
    {"msg_nummsg", 0, -1, "\x17\x0d\x23"},
    {"msg_prior", 0, -1, "\x17\x0d\x69\x50"},
    {"msg_sarea", 0, -1, "\x17\x0d\x64"},
    {"name", 0, -1, "\x06\x02"},
    {"ne", 4, -1, "", kComparison},
    {"netbalance", 0, -1, "\x17\x0e\x42"},
    {"netcredit", 0, -1, "\x17\x0e\x43"},
    {"netdebit", 0, -1, "\x17\x0e\x44"},
    {"netdl", 0, -1, "\x06\x12"},
    {"newfiles", 0, -1, "\x17\x46"},
    {"no_keypress", 0, -1, "\x17\x47"},
    {"nocolor", 0, -1, "\x0f\x5e"},
    {"nocolour", 0, -1, "\x0f\x5e"},
    {"node_avail", 0, -1, "\x17\x6a\x41"},
    {"node_display", 0, -1, "\x17\x6a\x44"},
    {"node_num", 0, -1, "\x17\x6a\x4e"},
    {"node_online", 0, -1, "\x17\x6a\x4f"},
    {"norip", 0, -1, "\x0f\x48"},
    {"nostacked", 0, -1, "\x17\x53"},
    {"notequal", 11, -1, "", kComparison},
    {"notkey", 0, -1, "\x17\x6b\x4e"},
    {"notontoday", 0, -1, "\x17\x51"},
    {"novice", 0, -1, "\x17\x48\x4e"},
    {"ofs", 0, -1, ""},
    {"on", 0, -1, "", kOn},
    {"onexit", 0, -1, "\x0f\x46"},
    {"open", 0, -1, "\x0f\x4f"},
    {"os2", 0, -1, "\x0f\x43"},
    {"other", 0, -1, "\x17\x4e\x4f"},
    {"pause", 0, -1, "\x06\x07"},
    {"permanent", 0, -1, "\x17\x71"},
    {"phone", 0, -1, "\x17\x10"},
    {"post", 0, -1, "\x0f\x50"},
    {"priv_abbrev", 0, -1, "\x17\x70\x61"},
    {"priv_desc", 0, -1, "\x17\x70\x64"},
    {"priv_down", 0, -1, "\x17\x70\x44"},
    {"priv_key", 0, -1, "\x17\x70\x6b"},
    {"priv_level", 0, -1, "\x17\x70\x6c"},
    {"priv_up", 0, -1, "\x17\x70\x55"},
    {"quit", 0, -1, "\x0f\x51"},
    {"quote", 0, -1, "\x06\x01"},
    {"ratio", 0, -1, "\x06\x19"},
    {"readln", 0, -1, "\x0f\x4e"},
    {"realname", 0, -1, "\x17\x12"},
    {"red", 0, 4, "\x16\x01\x10\x84"},
    {"regular", 0, -1, "\x17\x48\x52"},
    {"remain", 0, -1, "\x06\x0f"},
    {"repeat", 0, -1, "\x19", kRepeat},
    {"repeatseq", 0, -1, "\x16\x19", kRepeatSeq},
    {"response", 0, -1, "\x17\x05"},
    {"restore", 0, -1, "", kRestore},
    {"right", 0, -1, "\x16\x06"},
    {"rip", 0, -1, "\x0f\x47"},
    {"ripdisplay", 0, -1, "\x17\x76"},
    {"riphasfile", 0, -1, "\x17\x59"},
    {"rippath", 0, -1, "\x17\x55"},
    {"ripsend", 0, -1, "\x17\x56"},
    {"save", 0, -1, "", kSave},
    {"scrivo", 0, -1, "\x17\x6d"},
    {"setpriv", 0, -1, "\x17\x73", kSetPriv},
    {"sopen", 0, -1, "\x0f\x6f"},
    {"steady", 0, -1, "", kSteady},
    {"store", 0, -1, "\x0f\x4d"},
    {"string", 0, -1, "\x25\x73"},
    {"subdir", 0, -1, "\x0f\x44"},
    {"sys_name", 0, -1, "\x17\x03"},
    {"syscall", 0, -1, "\x06\x11"},
    {"sysop_name", 0, -1, "\x17\x04"},
    {"sysopbell", 0, -1, "\x17\x07"},
    {"tab", 0, -1, "\x09"},
    {"tag_read", 0, -1, "\x17\x7a"},
    {"tag_write", 0, -1, "\x17\x5a"},
    {"tagged", 0, -1, "\x17\x5e"},
    {"textsize", 0, -1, "\x17\x67", kTextSize},
    {"time", 0, -1, "\x06\x14"},
    {"timeoff", 0, -1, "\x06\x10"},
    {"top", 0, -1, "\x0f\x54"},
    {"tune", 0, -1, "\x17\x75"},
    {"ul", 0, -1, "\x06\x17"},
    {"unequal", 10, -1, "", kComparison},
    {"unsigned", 0, -1, "\x25\x75"},
    {"up", 0, -1, "\x16\x03"},
    {"user", 0, -1, "\x06\x02"},
    {"usercall", 0, -1, "\x06\x05"},
    {"white", 0, 15, "\x16\x01\x10\x8f"},
    {"who_is_on", 0, -1, "\x17\x77"},
    {"write", 0, -1, "\x17\x57"},
    {"xpirein", 0, -1, "\x17\x78"},
    {"xtern_chain", 0, -1, "\x17\x58\x43"},
    {"xtern_dos", 0, -1, "\x17\x58\x44"},
    {"xtern_erlvl", 0, -1, "\x17\x58\x45"},
    {"xtern_run", 0, -1, "\x17\x58\x52"},
    {"yellow", 0, 14, "\x16\x01\x10\x8e"},
    {"zul", 0, -1, "\x17\x6e"},
    {"ZZZZZZZZZZ", 0, -1, ""},
}};

namespace {

/// Finds the words by one of their texts. Coloured art asks once for every few bytes, which is too
/// often for a binary search.
template <std::string_view TokenEntry::*Key>
class RowIndex {
 public:
  // Runs while compiling, as both objects of this class are `constexpr`. Rows are entered in table
  // order and the first with a key keeps it, so the order decides which of several words a code is
  // read back as: `access` and `acs` share `10 61`, and the code finds `access`.
  constexpr RowIndex() {
    // Row 0 is a real row, so slots left at zero would all claim it. `slot_of` also stops at
    // `kNoRow`, so the fill has to come before its first call.
    slots_.fill(kNoRow);
    // Stops one short of the end, to leave out the last row. The count of 273 stands both at the
    // table and in the header; if it were larger than the number of rows written, the array would
    // end in empty entries, and the row that is no word would be entered as one.
    for (std::size_t row = 0; row + 1 < kTokenTable.size(); ++row) {
      const std::string_view key = kTokenTable[row].*Key;
      // A free slot means a new key. A taken one can only hold this same key, and is left to the
      // earlier row.
      i16& slot = slots_[slot_of(key)];
      // An empty key is never entered, so a search for one ends at a free slot and gives `kNoRow`.
      if (!key.empty() && slot == kNoRow) slot = static_cast<i16>(row);
    }
  }

  // An absent key leads to a free slot, which holds `kNoRow` already, so a miss needs no test of
  // its own.
  int find(std::string_view key) const { return slots_[slot_of(key)]; }

 private:
  // Must stay above the number of rows, for the search in `slot_of` ends only at the key or at a
  // free slot. At most 272 rows are entered, so more than nine slots in ten stay free.
  static constexpr std::size_t kSlots = 4096;

  /// The slot that holds the key, or else the free one where it belongs.
  constexpr std::size_t slot_of(std::string_view key) const {
    std::size_t slot = 0;
    // For `up` this is 117 * 129 + 112 = 15205, and 15205 % 4096 = 2917 is where the search
    // starts. The cast makes a byte such as 0x81 count as 129 whether or not `char` is signed. A
    // long key wraps around as unsigned arithmetic does, so a text of any length may be looked up.
    for (const char c : key) slot = slot * 129 + static_cast<u8>(c);
    // Steps past slots taken by other keys, and from 4095 on to 0 by way of the remainder.
    // Neighbours are common: the code `16 01 10 80` starts at 2727 and `16 01 10 81` at 2728. No
    // row is ever removed, as a gap would hide the keys that were placed beyond it.
    for (;; ++slot) {
      const i16 row = slots_[slot % kSlots];
      // The test for a free slot has to come first, since -1 as an index would lie far outside the
      // table. The whole key is then compared, because different keys can start at the same slot.
      if (row == kNoRow || kTokenTable[static_cast<std::size_t>(row)].*Key == key) {
        return slot % kSlots;
      }
    }
  }

  std::array<i16, kSlots> slots_{};
};

// A row without a code is found through this index alone.
constexpr RowIndex<&TokenEntry::name> kByName;
constexpr RowIndex<&TokenEntry::code> kByCode;

// A name's place is its colour number, and has to match the `colour` field of the row with that
// name: 14 is `yellow` in both. Where the table has several words for a colour, such as `gray` and
// `grey` for 7, one of them is chosen here.
constexpr std::string_view kColourNames[] = {
    "black",    "blue",         "green",    "cyan",      "red",        "magenta",
    "brown",    "gray",         "darkgray", "lightblue", "lightgreen", "lightcyan",
    "lightred", "lightmagenta", "yellow",   "white",
};

// Spells a bracket for each attribute from 0 to `kAttributeBits`, 128 in all for seven bits, so
// that `colour_bracket` only has to index.
std::array<std::string, kAttributeBits + 1> spell_attributes() {
  std::array<std::string, kAttributeBits + 1> brackets;
  for (unsigned attribute = 0; attribute < brackets.size(); ++attribute) {
    std::string& bracket = brackets[attribute];
    bracket.append("[").append(kColourNames[attribute & kForegroundBits]);
    // A background of 0 goes unsaid: 0x0e gives `[yellow]`, while 0x1e gives `[yellow on blue]`.
    if (const unsigned background = attribute >> kBackgroundShift; background != 0) {
      bracket.append(" on ").append(kColourNames[background]);
    }
    bracket.append("]");
  }
  return brackets;
}

}  // namespace

// Compares the word as it stands, so `Red` is not found; `WordSplitter::next` gives words already
// lowered. Test the result for `kNoRow` before passing it to `tok_row`, which uses it as an index
// unchecked.
int tok_find_name(std::string_view word) { return kByName.find(word); }

// The whole code has to match, its length included: `16 03` finds `up`, and `16` alone finds
// nothing.
int tok_find_code(std::string_view code) { return kByCode.find(code); }

// Goes through the whole table at each call, so a caller that needs the index often should keep
// it.
OpIndex tok_init_op_index() {
  // Differs from `kNoRow`, so an element that no row filled could be told from a failed lookup.
  // None is left at present: the table has each `op_id` from 1 to 13 once.
  constexpr int kUnfilled = -2;
  OpIndex op_index;
  op_index.fill(kUnfilled);
  for (int row = 0; row < std::ssize(kTokenTable); ++row) {
    if (const int op_id = tok_row(row).op_id; op_id != 0) {
      // `above` has `op_id` 7 and stands in row 24, so element 6 becomes 24. An `op_id` beyond
      // `kOperatorCount` would write outside the array, so the two have to grow together. If two
      // rows shared an `op_id`, the later one would stay, unlike in `RowIndex`.
      op_index[static_cast<std::size_t>(op_id - 1)] = row;
    }
  }
  return op_index;
}

std::string_view colour_bracket(unsigned attribute) {
  // Spelt at the first use and not before `main`, where running out of memory could not be told.
  static const auto brackets = spell_attributes();
  // The mask keeps the index inside the array, and higher bits make no difference: 0x9e gives the
  // same bracket as 0x1e. The view stays valid after the call, as it points into the static array.
  return brackets[attribute & kAttributeBits];
}

}  // namespace velmora::display
