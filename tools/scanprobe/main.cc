// scanprobe: a test tool that shows what the disk code finds on this machine
// (or on the simulated machine named by VESTERLY_MACHINE).
#include <cstring>
#include <iostream>

#include "base/at_exit.h"
#include "list_command.h"
#include "scan_command.h"

int main(int argc, char** argv) {
  base::AtExitManager atExit;
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) return RunListCommand(std::cout);
  int scanned = MaybeRunScanCommand(argc, argv);
  if (scanned >= 0) return scanned;
  std::cerr << "usage: scanprobe --list | --volume C: [--deep] [--restore DIR] [--no-content]\n";
  return 2;
}
