// PIXBLIT: turns ANSI art straight into a compiled display file.
#pragma once

#include "support/program.h"

namespace velmora {

int pixblit_main(Args args);

}  // namespace velmora
