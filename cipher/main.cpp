/*
 * Runs one command; exits 1 instead if flushing standard output fails.
 */
#include <cstdio>

#include "cli.h"

int main(int argc, char** argv) {
  const int status = morlak::run_morlak(argc, argv);
  return std::fflush(stdout) == 0 ? status : 1;
}
