#ifndef COMMON_FILE_FINDER_H_
#define COMMON_FILE_FINDER_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "base/files/file_path.h"
#include "base/strings/string16.h"

class WildcardPatternList;

// Attribute bits of a found entry, with their Windows values.
enum FileFindAttributes : uint32_t {
  kFileAttributeReadOnly = 0x01,
  kFileAttributeHidden = 0x02,  // name starts with '.'
  kFileAttributeDirectory = 0x10,
  kFileAttributeNormal = 0x80,  // none of the others
};

// What a walk found about an entry. Times are 100-nanosecond units since
// 1601-01-01 UTC; a folder's size is 0.
struct FileFindData {
  base::string16 name;
  uint32_t attributes = 0;
  uint64_t size = 0;
  uint64_t creationTime = 0;
  uint64_t lastAccessTime = 0;
  uint64_t lastWriteTime = 0;

  bool IsFolder() const { return (attributes & kFileAttributeDirectory) != 0; }
};

// One visit of a walk. |findData| is null for the visit that reports
// leaving a folder. |nativePath| is the entry itself: the names read from a
// folder are joined to it as they are (a name may hold '\' or bytes that
// are not UTF-8), so file operations on an entry go through it. |path| is
// the wide form for showing and matching; it does not name such an entry.
struct FileFinderEntry {
  base::string16 path;
  base::FilePath nativePath;
  bool selected = false;
  const FileFindData* findData = nullptr;
};

// Return values of the callback.
enum FileFinderResult {
  kFileFinderContinue = 0,
  kFileFinderStop = 1,        // end the whole walk at once
  kFileFinderSkipFolder = 2,  // do not enter this folder
};
using FileFinderCallback = int (*)(const FileFinderEntry& entry,
                                   void* user_data);

// Walks a folder tree and hands every entry to a callback. Names are
// selected by ';'-separated wildcard lists ('*', '?'; letters match either
// case; the whole name must match): the first list (empty: "*") and, when
// given, the second as well. Symbolic links are reported, never followed;
// each folder is opened relative to the one that holds it, so the walk never
// leaves the folder it was given.
class FileFinder {
 public:
  FileFinder(FileFinderCallback callback, void* user_data,
             const base::string16& patterns = base::string16(),
             const char16_t* second_patterns = nullptr);
  ~FileFinder();
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

  // Walks a folder (entries in name order, sub-folders entered before the
  // next entry, each followed by a leaving visit), or visits a file alone.
  // Returns the number of selected entries visited.
  int Walk(const base::string16& path);

  // Fills |data| from the entry at |path| (not following a link).
  static bool ReadFindData(const base::string16& path, FileFindData* data);

 private:
  // Walks the open folder |fd| (closed here).
  int WalkFolder(int fd, const base::FilePath& native, const base::string16& wide,
                 int depth);
  // |parentFd| holds the entry under |name|; -1 for a file walked alone.
  bool Visit(int parentFd, const std::string& name, const FileFinderEntry& entry,
             const FileFindData& data, int depth, int* count);
  bool IsSelected(const base::string16& name) const;

  FileFinderCallback callback_;
  void* userData_;
  std::unique_ptr<WildcardPatternList> patterns_;
  std::unique_ptr<WildcardPatternList> secondPatterns_;
  bool stopped_ = false;
  char16_t separator_ = u'/';  // of the wide paths below the walked one
};

#endif  // COMMON_FILE_FINDER_H_
