// LEDGIN: adds the contents of the three transfer files to the tracking database.
#pragma once

#include "support/program.h"

namespace velmora {

int ledgin_main(Args args);

}  // namespace velmora
