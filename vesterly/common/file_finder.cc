/*
 * Walks a folder tree depth first and reports entries to a callback. Walk examines the starting
 * path, then WalkFolder lists one open folder and passes its entries to Visit, which calls back
 * and enters sub-folders through WalkFolder again. Sub-folders are opened relative to their
 * parent's descriptor, which therefore stays open until its whole subtree is done. A stop request
 * is kept in stopped_ so that every level of the recursion unwinds.
 */
#include "common/file_finder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/path_util.h"
#include "common/string_encoding.h"
#include "common/wildcard.h"

namespace {

// Folders deeper than this are reported but not entered.
constexpr int kMaxDepth = 256;

// Unix time 0 gives 116444736000000000. Moments before 1601 cannot be expressed and become 0;
// nanoseconds are cut to whole units of 100.
uint64_t ToFileTime(int64_t sec, int64_t nsec) {
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
  if (sec < -kSecondsFrom1601To1970)
    return 0;
  return static_cast<uint64_t>(sec + kSecondsFrom1601To1970) * 10000000ULL +
         static_cast<uint64_t>(nsec / 100);
}

// Fills |data| from the entry |name| of the open folder |dirFd| (or the
// path |name| for AT_FDCWD), not following a link.
bool StatEntry(int dirFd, const std::string& name, FileFindData* data) {
  struct statx st;
  if (name.empty() ||
      statx(dirFd, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
    return false;
  uint32_t attributes = 0;
  if (S_ISDIR(st.stx_mode))
    attributes |= kFileAttributeDirectory;
  if (!(st.stx_mode & S_IWUSR))
    attributes |= kFileAttributeReadOnly;
  // The hidden bit comes from data->name, so the caller must set the name before calling
  // StatEntry.
  if (!data->name.empty() && data->name[0] == u'.')
    attributes |= kFileAttributeHidden;
  data->attributes = attributes ? attributes : kFileAttributeNormal;
  data->size = S_ISDIR(st.stx_mode) ? 0 : st.stx_size;
  // Not every file system records a birth time; the mask tells whether the field was filled, and
  // the change time stands in otherwise.
  const auto& birth = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime;
  data->creationTime = ToFileTime(birth.tv_sec, birth.tv_nsec);
  data->lastAccessTime = ToFileTime(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
  data->lastWriteTime = ToFileTime(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
  return true;
}

// Opens a folder for the walk; a link is never followed into.
int OpenFolder(int dirFd, const std::string& name) {
  // O_NOFOLLOW also makes the open fail when a folder was replaced by a link after it was
  // examined.
  return openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names of the open folder |fd| without "." and "..", in byte order.
std::vector<std::string> ReadNames(int fd) {
  std::vector<std::string> names;
  // closedir closes the descriptor it was given, so it gets a duplicate; the caller still needs fd
  // to examine and open the entries.
  int own = dup(fd);
  if (own < 0)
    return names;
  DIR* dir = fdopendir(own);
  if (!dir) {
    close(own);
    return names;
  }
  // All names are collected before the first visit, so a callback may delete entries without
  // disturbing the listing.
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(std::move(name));
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// The wide path of |name| in |folder|, joined with |separator| as it is,
// never resolved.
base::string16 WideChild(const base::string16& folder, char16_t separator,
                         const base::string16& name) {
  if (folder.empty() || folder.back() == u'/' || folder.back() == u'\\')
    return folder + name;
  return folder + separator + name;
}

}  // namespace

FileFinder::FileFinder(FileFinderCallback callback, void* user_data,
                       const base::string16& patterns,
                       const char16_t* second_patterns)
    : callback_(callback),
      userData_(user_data),
      patterns_(new WildcardPatternList(patterns.empty() ? u"*" : patterns,
                                        true)) {
  // A null second list means no second test; an empty one is still passed on, without the "*" that
  // the first list gets.
  if (second_patterns)
    secondPatterns_.reset(new WildcardPatternList(second_patterns, true));
}

FileFinder::~FileFinder() = default;

bool FileFinder::ReadFindData(const base::string16& path, FileFindData* data) {
  data->name = GetFileName(path);
  if (data->name.empty())  // a trailing separator: name the folder itself
    data->name = GetFileName(GetParentFolder(path));
  return !path.empty() && StatEntry(AT_FDCWD, ToFilePath(path).value(), data);
}

bool FileFinder::IsSelected(const base::string16& name) const {
  if (!patterns_->Matches(name))
    return false;
  return !secondPatterns_ || secondPatterns_->Matches(name);
}

int FileFinder::Walk(const base::string16& path) {
  // Cleared here so that the same finder can walk again after a stopped walk.
  stopped_ = false;
  FileFindData data;
  if (!callback_ || !ReadFindData(path, &data))
    return 0;
  // Wide paths below a native path ('/' only) are given '/', else '\\'.
  const bool native = path.find(u'/') != base::string16::npos &&
                      path.find(u'\\') == base::string16::npos;
  separator_ = native ? u'/' : u'\\';
  FileFinderEntry entry;
  entry.path = path;
  entry.nativePath = ToFilePath(path);
  if (data.IsFolder()) {
    int fd = OpenFolder(AT_FDCWD, entry.nativePath.value());
    // The starting folder itself gets neither an entering nor a leaving visit; a caller that wants
    // it removed must do so after the walk.
    return fd < 0 ? 0 : WalkFolder(fd, entry.nativePath, path, 0);
  }
  int count = 0;
  Visit(-1, std::string(), entry, data, 0, &count);
  return count;
}

int FileFinder::WalkFolder(int fd, const base::FilePath& native, const base::string16& wide,
                           int depth) {
  int count = 0;
  for (const std::string& name : ReadNames(fd)) {
    FileFindData data;
    // The name is set first because StatEntry reads it; the raw bytes in |name| are what reach the
    // file system.
    data.name = Utf8ToWide(name);
    if (!StatEntry(fd, name, &data))
      continue;  // gone meanwhile
    FileFinderEntry entry;
    entry.path = WideChild(wide, separator_, data.name);
    entry.nativePath = native.Append(std::string_view(name));
    if (!Visit(fd, name, entry, data, depth, &count))
      break;
  }
  // The early break ends up here too, so the descriptor is closed on every way out.
  close(fd);
  return count;
}

bool FileFinder::Visit(int parentFd, const std::string& name, const FileFinderEntry& entry,
                       const FileFindData& data, int depth, int* count) {
  FileFinderEntry visit = entry;
  visit.selected = IsSelected(data.name);
  // Points into the caller's frame, so a callback must copy whatever it wants to keep.
  visit.findData = &data;
  const int result = callback_(visit, userData_);
  // Counted before the result is looked at, so the entry on which the callback stops is included.
  if (visit.selected)
    ++*count;
  if (result == kFileFinderStop) {
    stopped_ = true;
    return false;
  }
  // Selection is not asked: an unselected folder is entered too, since selected files may lie
  // below it. Links are examined without following, so they are not folders here.
  if (parentFd >= 0 && data.IsFolder() && result != kFileFinderSkipFolder) {
    // A folder that is too deep or fails to open is not entered, yet its leaving visit below still
    // takes place.
    if (depth < kMaxDepth) {
      int fd = OpenFolder(parentFd, name);
      if (fd >= 0)
        *count += WalkFolder(fd, entry.nativePath, entry.path, depth + 1);
    }
    // After a stop further down, no leaving visits are made on the way up.
    if (stopped_)
      return false;
    // findData stays null to mark the leaving visit, and it adds nothing to the count.
    FileFinderEntry leaving;
    leaving.path = entry.path;
    leaving.nativePath = entry.nativePath;
    if (callback_(leaving, userData_) == kFileFinderStop) {
      stopped_ = true;
      return false;
    }
  }
  return true;
}
