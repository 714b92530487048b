/*
 * Passes the arguments to ledgout_main through run_program, whose result becomes the exit status.
 */
#include "tracktools/ledgout.h"

int main(int argc, char** argv) { return velmora::run_program(argc, argv, velmora::ledgout_main); }
