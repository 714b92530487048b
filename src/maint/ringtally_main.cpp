#include "maint/ringtally.h"

int main(int argc, char** argv) {
  return velmora::run_program(argc, argv, velmora::ringtally_main);
}
