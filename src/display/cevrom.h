// CEVROM: turns a compiled display file back into display source.
#pragma once

#include "support/program.h"

namespace velmora {

int cevrom_main(Args args);

}  // namespace velmora
