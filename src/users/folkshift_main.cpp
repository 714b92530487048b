/*
 * Runs `folkshift_main` under `run_program`, whose result becomes the exit status.
 */
#include "users/folkshift.h"

int main(int argc, char** argv) {
  return velmora::run_program(argc, argv, velmora::folkshift_main);
}
