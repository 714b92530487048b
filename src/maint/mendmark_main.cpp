#include "maint/mendmark.h"

int main(int argc, char** argv) { return velmora::run_program(argc, argv, velmora::mendmark_main); }
