#ifndef BASE_FILES_FILE_UTIL_H_
#define BASE_FILES_FILE_UTIL_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/files/file_path.h"

namespace base {

// File-system helpers on native paths. Each reports failure by its result
// and sets errno as the system call left it.

bool PathExists(const FilePath& path);
bool DirectoryExists(const FilePath& path);
bool PathIsWritable(const FilePath& path);

// Creates the folder and every missing parent (mode before the umask).
// True when the folder exists afterwards.
bool CreateDirectory(const FilePath& path, int mode = 0777);

// Reads the whole file. When it holds more than |max_size| bytes, the first
// |max_size| bytes are read and the result is false. |contents| may be null
// (only tests that the file is readable).
bool ReadFileToString(const FilePath& path, std::string* contents,
                      size_t max_size = std::numeric_limits<size_t>::max());
bool ReadFileToBytes(const FilePath& path, std::vector<uint8_t>* contents,
                     size_t max_size = std::numeric_limits<size_t>::max());

// Creates or truncates the file and writes all of |data|.
bool WriteFile(const FilePath& path, const void* data, size_t size);
bool WriteFile(const FilePath& path, std::string_view data);
// Writes all of |data| to |fd|, going on after interruptions.
bool WriteFileDescriptor(int fd, const void* data, size_t size);
// Appends all of |data|; the file must exist.
bool AppendToFile(const FilePath& path, std::string_view data);

// Deletes a file, an empty folder, or (with |recursive|) a folder and all it
// holds; symbolic links are removed, never followed. A path that does not
// exist counts as deleted.
bool DeleteFile(const FilePath& path, bool recursive = false);
// Renames; across file systems a regular file is copied, then removed.
bool Move(const FilePath& from, const FilePath& to);
// Renames within one file system, never replacing: false with errno EEXIST
// when anything (a dangling link included) is at |to|.
bool MoveNoReplace(const FilePath& from, const FilePath& to);
// Copies a regular file's contents (replacing |to|).
bool CopyFile(const FilePath& from, const FilePath& to);

bool GetFileSize(const FilePath& path, int64_t* size);

bool GetCurrentDirectory(FilePath* path);
bool SetCurrentDirectory(const FilePath& path);
// $TMPDIR, or "/tmp".
bool GetTempDir(FilePath* path);
// $HOME, or the password database's entry, or the temp folder.
FilePath GetHomeDir();

// Makes a new folder (mode 0700) named |prefix| + random text inside
// |base_dir|.
bool CreateTemporaryDirInDir(const FilePath& base_dir, std::string_view prefix,
                             FilePath* new_dir);
bool CreateNewTempDirectory(std::string_view prefix, FilePath* new_temp_path);

}  // namespace base

#endif  // BASE_FILES_FILE_UTIL_H_
