#include "display/morvec.h"

int main(int argc, char** argv) {
  return velmora::run_program(argc, argv, velmora::morvec_main, "    Ran out of memory!\n");
}
