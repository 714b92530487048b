/*
 * Passes the arguments to ledgin_main through run_program, whose result becomes the exit status.
 */
#include "tracktools/ledgin.h"

int main(int argc, char** argv) { return velmora::run_program(argc, argv, velmora::ledgin_main); }
