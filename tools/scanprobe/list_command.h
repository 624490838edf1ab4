#ifndef TOOLS_SCANPROBE_LIST_COMMAND_H_
#define TOOLS_SCANPROBE_LIST_COMMAND_H_

#include <ostream>

// "--list": builds the disk list and the volume list as the program does at
// start and prints one JSON line per disk, then one per volume. Returns the
// exit code.
int RunListCommand(std::ostream& out);

#endif  // TOOLS_SCANPROBE_LIST_COMMAND_H_
