#ifndef BASE_FILES_FILE_ENUMERATOR_H_
#define BASE_FILES_FILE_ENUMERATOR_H_

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/files/file_path.h"
#include "base/time/time.h"

namespace base {

// Lists the entries of a folder (and, when recursive, of its sub-folders,
// breadth first; symbolic links to folders are not followed). Entries of one
// folder come in name order. "." and ".." are skipped.
class FileEnumerator {
 public:
  enum FileType {
    FILES = 1 << 0,
    DIRECTORIES = 1 << 1,
  };

  class FileInfo {
   public:
    bool IsDirectory() const;
    // The entry's name alone.
    FilePath GetName() const { return name_; }
    int64_t GetSize() const { return stat_.st_size; }
    Time GetLastModifiedTime() const;
    const struct stat& stat() const { return stat_; }

   private:
    friend class FileEnumerator;
    FilePath name_;
    struct stat stat_ {};
  };

  // |pattern| is a shell pattern matched against the entry's name ("" or "*"
  // for every entry); folders are descended into whatever their name.
  FileEnumerator(const FilePath& root_path, bool recursive, int file_type,
                 const std::string& pattern = std::string());
  ~FileEnumerator();

  // The next entry's full path, or an empty path at the end.
  FilePath Next();
  // Information on the entry last returned by Next().
  FileInfo GetInfo() const;

 private:
  bool ReadDirectory(const FilePath& dir);

  FilePath root_path_;
  bool recursive_;
  int file_type_;
  std::string pattern_;
  std::vector<FilePath> pending_paths_;
  std::vector<FileInfo> directory_entries_;
  FilePath current_directory_;
  size_t current_index_ = 0;
  bool started_ = false;
};

}  // namespace base

#endif  // BASE_FILES_FILE_ENUMERATOR_H_
