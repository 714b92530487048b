// RINGTALLY: shows or changes the call counter in a node's statistics file.
#pragma once

#include "support/program.h"

namespace velmora {

int ringtally_main(Args args);

}  // namespace velmora
