// What PIXTRAN and PIXBLIT share: the command line, and the run from the art to the output file.
#pragma once

#include "support/program.h"
#include "support/stream.h"

namespace velmora::display {

struct ArtConverter {
  std::string_view name;
  std::string_view extension;  ///< of its output, in upper case
  void (*convert)(std::string_view art, OutStream& out);
};

int run_art_converter(const ArtConverter& converter, Args args);

}  // namespace velmora::display
