// Everything that one run of GRALT knows. Every part of the compiler is handed this.
#pragma once

#include <string>

#include "ctlc/area_owner.h"
#include "ctlc/s_access.h"
#include "ctlc/s_area.h"
#include "ctlc/s_colour.h"
#include "ctlc/s_misc.h"
#include "formats/prm.h"
#include "support/files.h"

namespace velmora::ctlc {

/// What the command line asks for.
struct RunFlags {
  bool prm = false;  ///< the parameter file, and with it the access, colour and protocol files
  bool msg_areas = false;
  bool file_areas = false;
  bool menus = false;
  bool unattended = false;
  bool legacy_export = false;
  bool legacy_underscores = false;
  bool legacy_short_names = false;
};

struct SectionsSeen {
  bool system = false;
  bool equipment = false;
  bool matrix = false;
  bool session = false;
  bool language = false;
  bool colours = false;
};

struct Compiler {
  RunFlags flags;

  // Where the reader is: in the innermost of the files that include one another.
  IncludeChain includes;
  std::string file_name;  ///< capitalised, for messages
  u16 line_number = 0;
  StatusLine status;
  SectionsSeen seen;

  PrmRecord prm;
  std::string prm_heap;  ///< see prm_file.h
  std::size_t address_count = 0;
  std::size_t protocol_count = 0;

  ConsoleColours colours;
  AccessTable access;
  AreaState areas;
  TrackingState tracking;
};

}  // namespace velmora::ctlc
