/*
 * Runs `pixtran_main` through `run_program`, whose result is the exit status.
 */
#include "display/pixtran.h"

int main(int argc, char** argv) { return velmora::run_program(argc, argv, velmora::pixtran_main); }
