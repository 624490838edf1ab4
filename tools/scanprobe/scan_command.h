#ifndef TOOLS_SCANPROBE_SCAN_COMMAND_H_
#define TOOLS_SCANPROBE_SCAN_COMMAND_H_

#include <string>

// scanprobe (--volume C: [--export FILE] | --import FILE) [--restore DIR]
//           [--no-content]
//
// Quick-scans one volume of the machine the program sees through
// RecoverController (pacing waits skipped) and prints each found file as one
// JSON line: name, path, size, ctime, mtime (FILETIME), parent and sha256 of
// the stored content ("" when there is none, or with --no-content). --export
// then writes the found files to a result file; --import reads the files of
// a result file instead of scanning (a later run's export reads its contents
// from the cache it names: with either option the key and the scan cache
// live in the program's per-user folders). With --restore every file is then
// restored into DIR through the restore controller, one JSON line per
// result. Returns the process exit code.
int RunScanCommand(const std::string& volume, const std::string& restoreDir,
                   bool hashContent, const std::string& exportFile = std::string(),
                   const std::string& importFile = std::string());

// Parses the arguments after the program name; handles --volume and returns
// -1 when they are not for this command.
int MaybeRunScanCommand(int argc, char** argv);

#endif  // TOOLS_SCANPROBE_SCAN_COMMAND_H_
