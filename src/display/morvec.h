// MORVEC: compiles display source into the display files that the board shows.
#pragma once

#include "support/program.h"

namespace velmora {

int morvec_main(Args args);

}  // namespace velmora
