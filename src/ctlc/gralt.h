// GRALT: compiles the control files into the files that the board reads.
#pragma once

#include "support/program.h"

namespace velmora {

int gralt_main(Args args);

}  // namespace velmora
