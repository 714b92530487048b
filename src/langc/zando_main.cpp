#include "langc/zando.h"

int main(int argc, char** argv) {
  return velmora::run_program(argc, argv, velmora::zando_main,
                              "Not enough memory to process language file.  Aborting...\n");
}
