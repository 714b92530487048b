/*
 * Starts gralt_main through run_program, with GRALT's own message for exhausted memory.
 */
#include "ctlc/gralt.h"
#include "ctlc/s_misc.h"

int main(int argc, char** argv) {
  return velmora::run_program(argc, argv, velmora::gralt_main, velmora::ctlc::kNoMemoryMessage);
}
