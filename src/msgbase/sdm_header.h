// A `*.msg` file: a 190-byte header, then the kludge lines, then the body. The header has no room
// for zones or for the destination's point, so those travel as kludge lines.
#pragma once

#include <functional>
#include <string_view>

#include "msgbase/mapi.h"

namespace velmora {

struct SdmStoredHeader {
  FixedText<36> from;
  FixedText<36> to;
  FixedText<72> subject;
  FixedText<20> date_text;
  le16 times_read;  ///< the origin's point, if the cost is its complement
  le16 destination_node;
  le16 origin_node;
  le16 cost;
  le16 origin_net;
  le16 destination_net;
  DosStamp date_written;
  DosStamp date_arrived;
  le16 reply_to;
  le16 attributes;
  le16 next_reply;
};
static_assert(sizeof(SdmStoredHeader) == 190);

inline void sdm_clear_header(MsgHeader& header) { header = {}; }

void sdm_from_stored(const SdmStoredHeader& stored, MsgHeader& header, u16 default_zone);
void sdm_to_stored(const MsgHeader& header, SdmStoredHeader& stored);

/// Takes the stored stamp if it is plausible; other programs keep other things there. Else reads
/// the date text, which is set to the current time if it is empty.
void sdm_fix_date(DosStamp& stamp, DosStamp stored, FixedText<20>& date_text);

/// Hands the writer the INTL, FMPT and TOPT lines that the addresses need and the control
/// information lacks. Gives their length.
u32 sdm_write_addr_kludges(const MsgHeader& header,
                           const std::function<void(std::string_view)>& writer,
                           std::string_view ctrl);

}  // namespace velmora
