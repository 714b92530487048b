// File areas: their statements, and the download directory that each of them needs.
#pragma once

#include "ctlc/area_description.h"

namespace velmora::ctlc {

extern const AreaDescription<FileAreaRecord> kFileAreas;

}  // namespace velmora::ctlc
