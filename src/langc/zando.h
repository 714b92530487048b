// ZANDO: compiles a language source into a language file and include files, and makes room for the
// language in the parameter file.
#pragma once

#include "support/program.h"

namespace velmora {
namespace langc {

/// 0, or 255 after errors in the source.
int lc_main(Args args);

}  // namespace langc

inline int zando_main(Args args) { return langc::lc_main(args); }

}  // namespace velmora
