// Turning display source into a compiled display file: the text, the brackets and their words.
// Problems are printed, and counted in the run's error total.
#pragma once

#include "display/compilation.h"

namespace velmora::display {

/// Compiles a source that the command line names, and writes the output file.
void compile_file(Compilation& compilation, const FileName& source);

/// Compiles another source onto the end of the output.
void compile_include(Compilation& compilation, const FileName& source);

/// Puts a file onto the end of the output as it is.
void compile_copy(Compilation& compilation, const FileName& file);

}  // namespace velmora::display
