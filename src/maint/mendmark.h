// MENDMARK: gives chosen users a lastread slot that nobody else has.
#pragma once

#include "support/program.h"

namespace velmora {

int mendmark_main(Args args);

}  // namespace velmora
