// FOLKSHIFT: converts foreign and older user files, and repairs or lists the current one.
#pragma once

#include "support/program.h"

namespace velmora {

int folkshift_main(Args args);

}  // namespace velmora
