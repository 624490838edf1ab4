#include "model/ScanResultStore.h"

#include <algorithm>

#include "base/memory/singleton.h"

// static
ScanResultStore* ScanResultStore::GetInstance() {
  return base::Singleton<ScanResultStore>::get();
}

ScanResultStore::ScanResultStore() = default;
ScanResultStore::~ScanResultStore() = default;

void ScanResultStore::AddFile(PartitionerInfo* volume, RecoverFileInfo* file) {
  if (!volume || !file)
    return;
  FileList* list = FindPartitionFiles(volume);
  if (list) {
    list->push_back(file);
  } else {
    base::AutoLock hold(filesLock_);
    partitionFiles_[volume] = std::make_unique<FileList>(1, file);
  }
  allFiles_.push_back(file);
}

ScanResultStore::FileList* ScanResultStore::FindPartitionFiles(PartitionerInfo* volume) {
  base::AutoLock hold(filesLock_);
  auto it = partitionFiles_.find(volume);
  return it == partitionFiles_.end() ? nullptr : it->second.get();
}

void ScanResultStore::Clear() {
  base::AutoLock hold(filesLock_);
  partitionFiles_.clear();
  allFiles_.clear();
}

void ScanResultStore::CheckFile(RecoverFileInfo* file) {
  base::AutoLock hold(checkedLock_);
  if (checkedSet_.insert(file).second)
    checkedFiles_.push_back(file);
}

void ScanResultStore::UncheckFile(RecoverFileInfo* file) {
  if (!file)
    return;
  base::AutoLock hold(checkedLock_);
  if (checkedSet_.erase(file))
    checkedFiles_.erase(std::remove(checkedFiles_.begin(), checkedFiles_.end(), file),
                        checkedFiles_.end());
}

void ScanResultStore::SetChecked(const FileList& files, bool checked) {
  base::AutoLock hold(checkedLock_);
  if (checked) {
    for (RecoverFileInfo* file : files) {
      if (file && checkedSet_.insert(file).second)
        checkedFiles_.push_back(file);
    }
    return;
  }
  size_t removed = 0;
  for (RecoverFileInfo* file : files)
    removed += checkedSet_.erase(file);
  if (removed) {
    checkedFiles_.erase(std::remove_if(checkedFiles_.begin(), checkedFiles_.end(),
                                       [this](RecoverFileInfo* f) { return !checkedSet_.count(f); }),
                        checkedFiles_.end());
  }
}

void ScanResultStore::CheckAll() {
  base::AutoLock hold(checkedLock_);
  checkedFiles_ = allFiles_;
  checkedSet_.clear();
  checkedSet_.insert(allFiles_.begin(), allFiles_.end());
}

void ScanResultStore::ClearChecked() {
  base::AutoLock hold(checkedLock_);
  checkedFiles_.clear();
  checkedSet_.clear();
}

bool ScanResultStore::IsChecked(const RecoverFileInfo* file) const {
  return file && checkedSet_.count(file) != 0;
}

void ScanResultStore::AddSearchResult(RecoverFileInfo* file) {
  base::AutoLock hold(searchLock_);
  searchResults_.push_back(file);
}

void ScanResultStore::ResetSearchResults() {
  if (allFiles_.empty())
    return;
  base::AutoLock hold(searchLock_);
  searchResults_ = allFiles_;
}

void ScanResultStore::ClearSearchResults() {
  base::AutoLock hold(searchLock_);
  searchResults_.clear();
}
