#ifndef TOOLS_SCANPROBE_LIST_COMMAND_H_
#define TOOLS_SCANPROBE_LIST_COMMAND_H_

#include <ostream>

// "--list": builds the disk list and the volume list as the program does at
// start and prints one JSON line per disk, then one per volume. With
// "--all-bridges" every USB bridge family is tried, not only SAT. Returns the
// exit code, or -1 when the arguments are not a list command.
int MaybeRunListCommand(int argc, char** argv, std::ostream& out);

#endif  // TOOLS_SCANPROBE_LIST_COMMAND_H_
