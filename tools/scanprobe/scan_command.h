#ifndef TOOLS_SCANPROBE_SCAN_COMMAND_H_
#define TOOLS_SCANPROBE_SCAN_COMMAND_H_

#include <string>

// scanprobe --volume C: [--deep] [--restore DIR] [--no-content]
//
// Quick-scans (with --deep: deep-scans) one volume of the machine the program
// sees through RecoverController (pacing waits skipped) and prints each found file as one
// JSON line: name, path, size, ctime, mtime (FILETIME), parent and sha256 of
// the stored content ("" when there is none, or with --no-content). With
// --restore every found file is then restored into DIR through the restore
// controller, one JSON line per result. Returns the process exit code.
int RunScanCommand(const std::string& volume, const std::string& restoreDir,
                   bool hashContent, bool deep);

// Parses the arguments after the program name; handles --volume and returns
// -1 when they are not for this command.
int MaybeRunScanCommand(int argc, char** argv);

#endif  // TOOLS_SCANPROBE_SCAN_COMMAND_H_
