// PIXTRAN: turns ANSI art into display source.
#pragma once

#include "support/program.h"

namespace velmora {

int pixtran_main(Args args);

}  // namespace velmora
