#include "common/file_finder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/path_util.h"
#include "common/string_encoding.h"
#include "common/wildcard.h"

namespace {

// Folders deeper than this are reported but not entered.
constexpr int kMaxDepth = 256;

uint64_t ToFileTime(int64_t sec, int64_t nsec) {
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
  if (sec < -kSecondsFrom1601To1970)
    return 0;
  return static_cast<uint64_t>(sec + kSecondsFrom1601To1970) * 10000000ULL +
         static_cast<uint64_t>(nsec / 100);
}

}  // namespace

FileFinder::FileFinder(FileFinderCallback callback, void* user_data,
                       const base::string16& patterns,
                       const char16_t* second_patterns)
    : callback_(callback),
      userData_(user_data),
      patterns_(new WildcardPatternList(patterns.empty() ? u"*" : patterns,
                                        true)) {
  if (second_patterns)
    secondPatterns_.reset(new WildcardPatternList(second_patterns, true));
}

FileFinder::~FileFinder() = default;

bool FileFinder::ReadFindData(const base::string16& path, FileFindData* data) {
  struct statx st;
  const std::string native = ToFilePath(path).value();
  if (native.empty() ||
      statx(AT_FDCWD, native.c_str(), AT_SYMLINK_NOFOLLOW,
            STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
    return false;
  data->name = GetFileName(path);
  if (data->name.empty())  // a trailing separator: name the folder itself
    data->name = GetFileName(GetParentFolder(path));
  uint32_t attributes = 0;
  if (S_ISDIR(st.stx_mode))
    attributes |= kFileAttributeDirectory;
  if (!(st.stx_mode & S_IWUSR))
    attributes |= kFileAttributeReadOnly;
  if (!data->name.empty() && data->name[0] == u'.')
    attributes |= kFileAttributeHidden;
  data->attributes = attributes ? attributes : kFileAttributeNormal;
  data->size = S_ISDIR(st.stx_mode) ? 0 : st.stx_size;
  const auto& birth = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime;
  data->creationTime = ToFileTime(birth.tv_sec, birth.tv_nsec);
  data->lastAccessTime = ToFileTime(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
  data->lastWriteTime = ToFileTime(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
  return true;
}

bool FileFinder::IsSelected(const base::string16& name) const {
  if (!patterns_->Matches(name))
    return false;
  return !secondPatterns_ || secondPatterns_->Matches(name);
}

int FileFinder::Walk(const base::string16& path) {
  stopped_ = false;
  FileFindData data;
  if (!callback_ || !ReadFindData(path, &data))
    return 0;
  if (data.IsFolder())
    return WalkFolder(path, 0);
  int count = 0;
  Visit(path, data, 0, &count);
  return count;
}

int FileFinder::WalkFolder(const base::string16& folder, int depth) {
  std::vector<base::string16> names;
  DIR* dir = opendir(ToFilePath(folder).value().c_str());
  if (!dir)
    return 0;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    names.push_back(Utf8ToWide(name));
  }
  closedir(dir);
  std::sort(names.begin(), names.end());

  int count = 0;
  for (const base::string16& name : names) {
    const base::string16 path = JoinPath(folder, name);
    FileFindData data;
    if (!ReadFindData(path, &data))
      continue;  // gone meanwhile
    data.name = name;
    if (!Visit(path, data, depth, &count))
      break;
  }
  return count;
}

bool FileFinder::Visit(const base::string16& path, const FileFindData& data,
                       int depth, int* count) {
  FileFinderEntry entry;
  entry.path = path;
  entry.selected = IsSelected(data.name);
  entry.findData = &data;
  const int result = callback_(entry, userData_);
  if (entry.selected)
    ++*count;
  if (result == kFileFinderStop) {
    stopped_ = true;
    return false;
  }
  if (data.IsFolder() && result != kFileFinderSkipFolder) {
    if (depth < kMaxDepth)
      *count += WalkFolder(path, depth + 1);
    if (stopped_)
      return false;
    FileFinderEntry leaving;
    leaving.path = path;
    if (callback_(leaving, userData_) == kFileFinderStop) {
      stopped_ = true;
      return false;
    }
  }
  return true;
}
