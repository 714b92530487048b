// The Colours section, and colours.dat: the colours of the board's own console.
#pragma once

#include <string_view>

#include "support/stream.h"

namespace velmora::ctlc {

struct Compiler;

/// The whole of colours.dat. Each byte is a text-mode attribute: from the top, 1 bit of blinking,
/// 3 of background, 4 of foreground.
struct ConsoleColours {
  u8 status_bar = 0x70;
  u8 status_chat = 0xF0;
  u8 status_key = 0x70;
  u8 popup_text = 0x1F;
  u8 popup_border = 0x1E;
  u8 popup_highlight = 0x1E;
  u8 popup_list = 0x70;
  u8 popup_lselect = 0x47;
  u8 wfc_status = 0x1F;  // the waiting-for-caller screen
  u8 wfc_statusbor = 0x1E;
  u8 wfc_modem = 0x17;
  u8 wfc_modembor = 0x1A;
  u8 wfc_keys = 0x1E;
  u8 wfc_keysbor = 0x1F;
  u8 wfc_activity = 0x1F;
  u8 wfc_activitybor = 0x1B;
  u8 wfc_name = 0x0E;
  u8 wfc_line = 0x0F;
};
static_assert(sizeof(ConsoleColours) == 18);

void parse_colours(Compiler& c, InStream& in);

/// The attribute that a text such as "blink yellow on red" describes.
u8 colour_spec(const Compiler& c, std::string_view text);

/// 0 to 15. An unknown name is reported, and counts as black.
u8 colour_value(const Compiler& c, std::string_view name);

void colours_write(const Compiler& c);

}  // namespace velmora::ctlc
