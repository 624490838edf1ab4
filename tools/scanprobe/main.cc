// scanprobe: a test tool that shows what the disk code finds on this machine
// (or on the simulated machine named by VESTERLY_MACHINE).
#include <iostream>

#include "base/at_exit.h"
#include "list_command.h"
#include "scan_command.h"

int main(int argc, char** argv) {
  base::AtExitManager atExit;
  const int listed = MaybeRunListCommand(argc, argv, std::cout);
  if (listed >= 0) return listed;
  int scanned = MaybeRunScanCommand(argc, argv);
  if (scanned >= 0) return scanned;
  std::cerr << "usage: scanprobe --list [--all-bridges] | (--volume C: [--deep] [--export FILE] |"
               " --import FILE) [--restore DIR] [--no-content]\n";
  return 2;
}
