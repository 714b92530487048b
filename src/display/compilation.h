// The state of a run of MORVEC, and of the compilation of one display file.
#pragma once

#include <string>

#include "display/compiled_display.h"
#include "display/error_total.h"
#include "display/labels.h"
#include "support/files.h"

namespace velmora::display {

/// Messages show a name in a case of their own, which on the host could be another file's.
struct FileName {
  std::string path;
  std::string shown;
};

/// What lasts from one file of a run to the next.
struct MorvecRun {
  bool only_if_newer = false;
  std::size_t name_width = 0;  ///< aligns the "Compiling" lines
  unsigned saved_attribute = 0;
  ErrorTotal errors;
};

/// What a source shares with the files that it includes.
struct Compilation {
  MorvecRun& run;
  std::string output_name;
  bool rip = false;  ///< a RIP terminal knows no repeat code

  CompiledDisplay output;
  LabelTable labels{run.errors};
  IncludeChain sources;
  unsigned attribute = kDefaultAttribute;  ///< background operations may carry past its seven bits
  bool abandoned = false;                  ///< the output file is to stay as it was
};

}  // namespace velmora::display
