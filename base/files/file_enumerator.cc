/*
 * Walks a folder tree one folder at a time. Next hands out entries from directory_entries_, and
 * when they run out it takes the next folder from the pending_paths_ queue and loads it with
 * ReadDirectory. Sub-folders join the queue as they are passed, and current_index_ tells GetInfo
 * which entry was returned last.
 */
#include "base/files/file_enumerator.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>

namespace base {

bool FileEnumerator::FileInfo::IsDirectory() const { return S_ISDIR(stat_.st_mode); }

Time FileEnumerator::FileInfo::GetLastModifiedTime() const {
  // Nanoseconds are cut to whole microseconds: 1999 ns becomes 1.
  return Time::FromTimeT(stat_.st_mtim.tv_sec) +
         TimeDelta::FromMicroseconds(stat_.st_mtim.tv_nsec / 1000);
}

FileEnumerator::FileEnumerator(const FilePath& root_path, bool recursive, int file_type,
                               const std::string& pattern)
    : root_path_(root_path), recursive_(recursive), file_type_(file_type), pattern_(pattern) {
  // The root is only queued; it is not opened until the first call of Next.
  pending_paths_.push_back(root_path);
}

FileEnumerator::~FileEnumerator() = default;

bool FileEnumerator::ReadDirectory(const FilePath& dir) {
  // Cleared before opening, so a folder that cannot be opened looks empty and Next moves on to the
  // following one.
  directory_entries_.clear();
  current_index_ = 0;
  DIR* d = opendir(dir.value().c_str());
  if (!d)
    return false;
  while (struct dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    FileInfo info;
    info.name_ = FilePath(name);
    // lstat: a link is listed as what it is, never followed into.
    if (lstat(dir.Append(name).value().c_str(), &info.stat_) != 0)
      continue;
    directory_entries_.push_back(std::move(info));
  }
  closedir(d);
  std::sort(directory_entries_.begin(), directory_entries_.end(),
            [](const FileInfo& a, const FileInfo& b) { return a.name_ < b.name_; });
  return true;
}

FilePath FileEnumerator::Next() {
  while (true) {
    while (current_index_ < directory_entries_.size()) {
      const FileInfo& info = directory_entries_[current_index_++];
      FilePath full = current_directory_.Append(info.name_);
      // Queued before the type and pattern tests, since a folder that is not itself returned must
      // still be searched.
      if (recursive_ && info.IsDirectory())
        pending_paths_.push_back(full);
      bool wanted = info.IsDirectory() ? (file_type_ & DIRECTORIES) : (file_type_ & FILES);
      if (!wanted)
        continue;
      if (!pattern_.empty() && fnmatch(pattern_.c_str(), info.name_.value().c_str(), 0) != 0)
        continue;
      return full;
    }
    if (pending_paths_.empty())
      return FilePath();
    // Taking from the front while adding at the back gives the breadth-first order.
    current_directory_ = pending_paths_.front();
    pending_paths_.erase(pending_paths_.begin());
    ReadDirectory(current_directory_);
  }
}

FileEnumerator::FileInfo FileEnumerator::GetInfo() const {
  // Next has already stepped past the returned entry, so it lies at current_index_ - 1; an index
  // of 0 yields an empty FileInfo.
  if (current_index_ == 0 || current_index_ > directory_entries_.size())
    return FileInfo();
  return directory_entries_[current_index_ - 1];
}

}  // namespace base
