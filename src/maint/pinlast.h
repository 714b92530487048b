// PINLAST: sets every user's lastread pointer in one message area to the same message.
#pragma once

#include "support/program.h"

namespace velmora {

int pinlast_main(Args args);

}  // namespace velmora
