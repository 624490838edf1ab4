#ifndef COMMON_FILE_OPERATIONS_H_
#define COMMON_FILE_OPERATIONS_H_

#include <stdint.h>

#include "base/strings/string16.h"

// Files and folders by wide path (see path_util.h for the path forms). All
// report failure only through their results.

// True when |path| is a folder; creates it with its missing parents when
// nothing is there; false when something else is there.
bool EnsureFolder(const base::string16& path);
// Makes the entry writable for its owner (not read-only).
bool SetNormalAttributes(const base::string16& path);
// Deletes a file (a link itself, never its target), read-only or not: a
// file's own mode never keeps it from being deleted here.
bool DeleteFileForced(const base::string16& path);
// Removes an empty folder.
bool RemoveFolder(const base::string16& path);
// Deletes everything below the folder, then the folder; the result is that
// of the last removal. Links are removed, never followed; entries are
// deleted by the names their folder gives, so nothing outside is touched.
bool DeleteTree(const base::string16& path);
// Deletes a file, or removes a folder after (with |recursive|) deleting the
// selected files below it (FileFinder patterns) and every folder that ends
// up empty. Returns 1 when |path| itself went, plus the number of entries
// deleted below it.
int DeletePath(const base::string16& path, bool recursive,
               const base::string16& patterns = base::string16(),
               const char16_t* second_patterns = nullptr);

// The size of a file, or the sum of everything below a folder; -1 when the
// file cannot be opened or nothing is there. A bare drive ("D:") gives the
// total size of that volume (-1 when the volume's size is not known).
int64_t GetPathSize(const base::string16& path);

// 100-nanosecond units since 1601-01-01 UTC. The creation time is the
// file's birth time where the file system keeps one, else its change time.
struct FileTimes {
  uint64_t creation = 0;
  uint64_t lastAccess = 0;
  uint64_t lastWrite = 0;
};
bool GetFileTimes(const base::string16& path, FileTimes* times);
// 0 creation, 1 last access, 2 last write (any other index: creation); 0
// when the file cannot be read.
uint64_t GetFileTimeByIndex(const base::string16& path, int index);

// Renames (copying across file systems); true on success.
bool MovePath(const base::string16& from, const base::string16& to);
// Copies a file, replacing the target.
bool CopyPath(const base::string16& from, const base::string16& to);

// Writes a desktop launcher (a freedesktop .desktop entry) for |target| at
// |shortcut|. Empty texts are left out; |show_command| and |icon_index|
// have no meaning here beyond selecting whether the icon is written
// (|icon_index| >= 0). False for an empty target or shortcut path.
bool CreateShortcut(const base::string16& target, const base::string16& shortcut,
                    const base::string16& arguments,
                    const base::string16& description, int show_command,
                    const base::string16& working_folder,
                    const base::string16& icon_path, int icon_index);

// Opens a folder, a file without extension or a network path with the
// desktop; for any other file opens the folder that holds it. True when the
// desktop's opener started.
bool ShowInExplorer(const base::string16& path);

// The first "<folder>\<prefix><n><extension>" that does not exist, n
// counting up from |first|; empty when none is free.
base::string16 MakeUniqueName(const base::string16& folder,
                              const base::string16& prefix,
                              const base::string16& extension, int first);
// |path| when it does not exist, else "<title><n><ext>" beside it with n
// counting from 0 (photo.jpg -> photo0.jpg).
base::string16 MakeUniqueSiblingName(const base::string16& path);

#endif  // COMMON_FILE_OPERATIONS_H_
