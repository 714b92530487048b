// LEDGOUT: writes the tracking database out as three transfer files; dumps and checks its trees.
#pragma once

#include "support/program.h"

namespace velmora {

int ledgout_main(Args args);

}  // namespace velmora
