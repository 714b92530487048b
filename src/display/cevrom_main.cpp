/*
 * Starts CEVROM by handing `cevrom_main` and the command line to `run_program`.
 */
#include "display/cevrom.h"

int main(int argc, char** argv) { return velmora::run_program(argc, argv, velmora::cevrom_main); }
