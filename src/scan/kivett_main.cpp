/*
 * Runs `kivett_main` through `run_program`, whose result becomes the exit status.
 */
#include "scan/kivett.h"

int main(int argc, char** argv) { return velmora::run_program(argc, argv, velmora::kivett_main); }
