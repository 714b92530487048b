// How a kind of area is described to the mechanism that compiles both, and the statements that the
// two kinds share.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ctlc/compiler.h"
#include "ctlc/menu_cmd.h"
#include "ctlc/s_heap.h"
#include "ctlc/words.h"
#include "formats/area.h"

namespace velmora::ctlc {

/// An area, or one end of a division, under construction.
template <class Record>
struct AreaBuild {
  Record record;
  std::vector<AreaOverride> overrides;  ///< the most recent first, as they are stored
  AreaHeap heap{kAreaHeapCapacity};
  std::string owner;  ///< of a message area; it goes to the tracking database, not into the record

  void store(le16 Record::*field, std::string_view text) { aheap_add(heap, record.*field, text); }
  std::string_view name() const { return heap.text(record.o_name); }
};

/// One line of a block, as its handler gets it.
template <class Record>
struct AreaStatement {
  const Compiler& c;
  AreaBuild<Record>& area;
  Words words;
  std::string value;  ///< from word 2 on; what the handler leaves here goes to the target field
};

template <class Record>
struct AreaKeyword {
  std::string_view name;  ///< as for `is_keyword`
  void (*handler)(AreaStatement<Record>&) = nullptr;
  le16 Record::*target = nullptr;
};

struct AreaMessages {
  std::string_view no_base_name;
  Format<std::string_view> cannot_open_data;
  Format<std::string_view> cannot_write_magic;
  Format<std::string_view> cannot_open_index;
  std::string_view cannot_read_first;
  std::string_view cannot_write_first;
  Format<u16> unmatched_division_end;
};

template <class Record>
struct AreaDescription {
  using Step = void (*)(const Compiler&, AreaBuild<Record>&);
  using RecordingStep = void (*)(Compiler&, AreaBuild<Record>&);

  bool RunFlags::*wanted;
  AreaSet AreaState::*set;
  le16 PrmRecord::*base_name;
  AreaMessages messages;

  std::span<const AreaKeyword<Record>> keywords;
  le16 Record::*division_bits;
  le16 Record::*division_file;  ///< takes word 4 of the statement that begins a division

  // What the kind adds, if anything. The last two are also run for divisions.
  Step start_block = nullptr;
  Step before_write = nullptr;
  RecordingStep after_write = nullptr;
};

/// The arguments of a statement that is a list of words. Only the first 16 words of a line count.
inline std::vector<std::string_view> area_arguments(const Words& words) {
  constexpr int kMaxWords = 16;
  std::vector<std::string_view> arguments;
  for (int n = 2; n <= kMaxWords && !words.word(n).empty(); ++n) arguments.push_back(words.word(n));
  return arguments;
}

/// A directory: no trailing blanks, and a closing backslash even when that is all there is.
template <class Record>
void area_path_value(AreaStatement<Record>& s) {
  s.value.resize(ctl_strip_blanks(s.value).size());
  str_add_trailing(s.value, '\\');
}

/// override <menu> <command> <access> [<key>]
template <class Record>
void area_override(AreaStatement<Record>& s) {
  const std::string_view menu = s.words.word(2);
  const std::string_view command = s.words.word(3);
  const std::string_view acs = s.words.word(4);
  const std::string_view key = s.words.word(5);
  AreaOverride entry{.command = menu_cmd_code(command),
                     .key = static_cast<u8>(key.empty() ? '\0' : key.front())};
  if (menu.empty()) {
    print("Error!  No menu name specified for override on line %d!\n", s.c.line_number);
  } else if (acs.empty()) {
    print("Error!  No access control string specified for override on line %d!\n", s.c.line_number);
  } else if (entry.command == 0) {
    ctl_unknown_statement(s.c, command);
  } else {
    aheap_add(s.area.heap, entry.o_menu_name, menu);
    aheap_add(s.area.heap, entry.o_acs, acs);
    s.area.overrides.insert(s.area.overrides.begin(), entry);
  }
}

/// menuname <first> <second>
template <class Record>
void area_menuname(AreaStatement<Record>& s) {
  if (s.words.word(3).empty()) {
    print("\n\aError!  Two arguments must be specified for the MenuName keyword!\n");
  }
  s.area.store(&Record::o_menuname_first, s.words.word(2));
  s.area.store(&Record::o_menuname_second, s.words.word(3));
}

/// barricade <first> <second>. The complaint about a missing word is given the line number.
template <class Record>
void area_barricade(AreaStatement<Record>& s, Format<u16> complaint) {
  if (s.words.word(3).empty()) ctl_report(s.c, complaint, s.c.line_number);
  s.area.store(&Record::o_barricade_first, s.words.word(2));
  s.area.store(&Record::o_barricade_second, s.words.word(3));
}

}  // namespace velmora::ctlc
