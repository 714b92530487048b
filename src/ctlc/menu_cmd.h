// The commands that a caller can choose from a menu: the names that control files and display
// sources use, and the codes that menu files, area overrides and compiled display files hold.
#pragma once

#include <span>
#include <string_view>

#include "support/record.h"

namespace velmora {

struct MenuCommand {
  u16 code;
  std::string_view name;  ///< in lower case
};

/// Negative, 0 or positive: the order of the names as bytes.
constexpr int menu_cmd_compare(const MenuCommand& a, const MenuCommand& b) {
  return a.name.compare(b.name);
}

/// Every command, in the order that decides between the names of one code.
std::span<const MenuCommand> menu_cmd_table();

/// The same rows in the order of `menu_cmd_compare`.
std::span<const MenuCommand> menu_cmd_sorted();

/// The index of the row with that name, in any case; -1 when there is none.
int menu_cmd_find(std::string_view name, std::span<const MenuCommand> sorted);

/// The code of a name in any case; 0 when it is not a command.
u16 menu_cmd_code(std::string_view name);

/// The first name of a code; empty when it is not a command.
std::string_view menu_cmd_name(u16 code);

}  // namespace velmora
