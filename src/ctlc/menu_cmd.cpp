/*
 * Translates between the names and the codes of menu commands, in both directions. One
 * hand-ordered table is the source, and a copy sorted by name is made from it at compile time.
 * Names are looked up by binary search in the sorted copy, codes by a linear search in the
 * original, where the first row of a code decides its name. Both tables are constant, so the spans
 * and names handed out stay valid for the whole run.
 */
#include "ctlc/menu_cmd.h"

#include <algorithm>
#include <array>

#include "dos/ascii.h"

namespace velmora {
namespace {

// Two codes have several names, and the first is the one that a code is shown by: keep the order.
constexpr auto kCommands = std::to_array<MenuCommand>({
    {431, "msg_reply_area"},
    {430, "msg_download_attach"},
    {429, "msg_track"},
    {113, "link_menu"},
    {114, "return"},
    {112, "zul"},
    {427, "msg_restrict"},
    {308, "zenvel"},
    {425, "msg_kludges"},
    {426, "msg_unreceive"},
    {424, "msg_upload_qwk"},
    {620, "chg_archiver"},
    {423, "msg_edit_user"},
    {619, "chg_fsr"},
    {422, "msg_current"},
    {421, "msg_browse"},
    {617, "chg_userlist"},
    {618, "chg_protocol"},
    {420, "msg_tag"},
    {616, "chg_language"},
    {512, "file_tag"},
    {803, "chat_cb"},
    {805, "chat_pvt"},
    {615, "chg_hotkeys"},
    {419, "msg_change"},
    {804, "chat_toggle"},
    {802, "chat_page"},
    {110, "menupath"},
    {101, "display_menu"},
    {102, "display_file"},
    {201, "xtern_erlvl"},
    {202, "xtern_dos"},
    {202, "xtern_os2"},
    {202, "xtern_shell"},
    {203, "xtern_run"},
    {204, "xtern_chain"},
    {205, "xtern_concur"},
    {107, "key_poke"},
    {108, "clear_stacked"},
    {301, "goodbye"},
    {303, "yell"},
    {304, "userlist"},
    {305, "version"},
    {428, "msg_area"},
    {513, "file_area"},
    {401, "same_direction"},
    {402, "read_next"},
    {403, "read_previous"},
    {404, "msg_enter"},
    {405, "msg_reply"},
    {406, "read_nonstop"},
    {407, "read_original"},
    {408, "read_reply"},
    {409, "msg_list"},
    {410, "msg_scan"},
    {411, "msg_inquire"},
    {412, "msg_kill"},
    {413, "msg_hurl"},
    {414, "msg_forward"},
    {415, "msg_upload"},
    {416, "msg_xport"},
    {417, "read_individual"},
    {418, "msg_checkmail"},
    {501, "file_locate"},
    {502, "file_titles"},
    {503, "file_view"},
    {504, "file_upload"},
    {505, "file_download"},
    {506, "file_raw"},
    {507, "file_kill"},
    {508, "file_contents"},
    {509, "file_hurl"},
    {601, "chg_city"},
    {602, "chg_password"},
    {603, "chg_help"},
    {604, "chg_nulls"},
    {605, "chg_width"},
    {606, "chg_length"},
    {607, "chg_tabs"},
    {608, "chg_more"},
    {609, "chg_video"},
    {610, "chg_editor"},
    {611, "chg_clear"},
    {612, "chg_ibm"},
    {621, "chg_rip"},
    {701, "edit_save"},
    {702, "edit_abort"},
    {703, "edit_list"},
    {704, "edit_edit"},
    {705, "edit_insert"},
    {706, "edit_delete"},
    {707, "edit_continue"},
    {708, "edit_to"},
    {709, "edit_from"},
    {710, "edit_subj"},
    {711, "edit_handling"},
    {111, "cls"},
    {306, "user_editor"},
    {510, "file_override"},
    {801, "who_is_on"},
    {712, "read_diskfile"},
    {713, "edit_quote"},
    {613, "chg_phone"},
    {614, "chg_realname"},
    {614, "chg_alias"},
    {307, "leave_comment"},
    {103, "message"},
    {104, "file"},
    {105, "other"},
    {511, "file_newfiles"},
    {109, "if"},
    {106, "press_enter"},
});

// Works on a copy, so the order of kCommands is kept. The sort goes by bytes while the search
// ignores case, and both must agree on the order. Names must therefore be in lower case: a capital
// would sort before every small letter, and the search could miss rows.
constexpr auto kCommandsByName = [] {
  auto sorted = kCommands;
  std::ranges::sort(sorted, [](const MenuCommand& a, const MenuCommand& b) {
    return menu_cmd_compare(a, b) < 0;
  });
  return sorted;
}();

}  // namespace

// For callers that show or list commands by code; it is not in name order and must not be passed
// to menu_cmd_find.
std::span<const MenuCommand> menu_cmd_table() { return kCommands; }

std::span<const MenuCommand> menu_cmd_sorted() { return kCommandsByName; }

// Finds the first row that is not less than the name, then checks that it is equal. "msg" stops at
// "msg_area", which differs, so the result is -1; a name past the last row gives -1 as well. The
// index belongs to the span that was passed, which must be sorted by name.
int menu_cmd_find(std::string_view name, std::span<const MenuCommand> sorted) {
  const auto row = std::ranges::partition_point(
      sorted, [&](const MenuCommand& command) { return compare_nocase(command.name, name) < 0; });
  if (row == sorted.end() || !equals_nocase(row->name, name)) return -1;
  return static_cast<int>(row - sorted.begin());
}

// 0 can stand for "no command" because the lowest code in the table is 101. A new command must not
// use it.
u16 menu_cmd_code(std::string_view name) {
  const int row = menu_cmd_find(name, kCommandsByName);
  return row < 0 ? u16{0} : kCommandsByName[static_cast<std::size_t>(row)].code;
}

// Searches the unsorted table on purpose. Code 614 gives "chg_realname", its first row there,
// whereas the sorted copy has "chg_alias" first.
std::string_view menu_cmd_name(u16 code) {
  const auto row = std::ranges::find(kCommands, code, &MenuCommand::code);
  return row == kCommands.end() ? "" : row->name;
}

}  // namespace velmora
