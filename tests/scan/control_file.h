// The least that GRALT needs to make a board for KIVETT.
#pragma once

#include <string>

#include "support/format.h"

namespace velmora::test {

/// A board in C:\Vel, as yet without areas.
inline const std::string kBoardSections = R"(
System Section
  Path System C:\Vel
  File Password User
End
Equipment Section
End
Language Section
End
Colours Section
End
Session Section
  MessageData Marea
End
)";

/// An area that has a path of its own name, and the tag `T_` and its name.
inline std::string msg_area_block(std::string_view name, std::string_view style) {
  return format_text("MsgArea %s\n Path C:\\Vel\\%s\n Tag T_%s\n Style %s\nEnd\n", name, name, name,
                     style);
}

}  // namespace velmora::test
