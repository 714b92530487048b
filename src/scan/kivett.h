// KIVETT: keeps, in each *.msg area, the list of the messages that are addressed to users.
#pragma once

#include "support/program.h"

namespace velmora {

int kivett_main(Args args);

}  // namespace velmora
