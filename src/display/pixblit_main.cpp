/*
 * Runs `pixblit_main` through `run_program`, whose result is the exit status.
 */
#include "display/pixblit.h"

int main(int argc, char** argv) { return velmora::run_program(argc, argv, velmora::pixblit_main); }
