// Message areas: their statements, and the message base and the owner that go with each of them.
#pragma once

#include "ctlc/area_description.h"

namespace velmora::ctlc {

extern const AreaDescription<MsgAreaRecord> kMsgAreas;

}  // namespace velmora::ctlc
