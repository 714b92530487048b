#include "maint/pinlast.h"

int main(int argc, char** argv) { return velmora::run_program(argc, argv, velmora::pinlast_main); }
