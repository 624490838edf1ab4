#ifndef TOOLS_SCANPROBE_SCAN_COMMAND_H_
#define TOOLS_SCANPROBE_SCAN_COMMAND_H_

#include <string>

// scanprobe (--volume C: [--deep] [--export FILE] | --import FILE) [--restore DIR]
//           [--no-content]
//
// Quick-scans (with --deep: deep-scans) one volume of the machine the program
// sees through RecoverController (pacing waits skipped) and prints each found file as one
// JSON line: name, path, size, ctime, mtime (FILETIME), parent and sha256 of
// the stored content ("" when there is none, or with --no-content). --export
// then writes the found files to a result file; --import reads the files of
// a result file instead of scanning (with either option the key and the scan
// cache live in the program's per-user folders, since a later run reads the
// cache the result file names; otherwise in a work folder of the run, see
// work_folder.h). With --restore every file is then restored into DIR through
// the restore controller, one JSON line per file: its name, the name written
// ("" when nothing was), the result and the reason of a failure (also told on
// standard error). Returns the process exit code: 2 for bad arguments, 1 when
// the volume is missing, has no file system that a quick scan reads or could
// not be read, a result file cannot be read or written, the data file it names
// cannot be read or lacks contents its files claim (told, with how many), or a
// restore failed; 0 otherwise. With SCANPROBE_PROGRESS set in the environment,
// every progress the scanning page would show goes to standard error as a line
// "progress <ms since the scan started> <percent> <seconds left>".
int RunScanCommand(const std::string& volume, const std::string& restoreDir,
                   bool hashContent, bool deep = false,
                   const std::string& exportFile = std::string(),
                   const std::string& importFile = std::string());

// Parses the arguments after the program name; handles --volume and returns
// -1 when they are not for this command.
int MaybeRunScanCommand(int argc, char** argv);

#endif  // TOOLS_SCANPROBE_SCAN_COMMAND_H_
