// Entry point of Vesterly.
#include "base/at_exit.h"
#include "base/command_line.h"

int main(int argc, char** argv) {
  base::CommandLine::Init(argc, argv);
  base::AtExitManager exit_manager;
  // Started without "-desktop" (not by the launcher): nothing to do.
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch("desktop"))
    return 0;
  return 0;
}
