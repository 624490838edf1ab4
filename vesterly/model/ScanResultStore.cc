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
  checkedFiles_.push_back(file);
}

void ScanResultStore::UncheckFile(RecoverFileInfo* file) {
  if (!file)
    return;
  base::AutoLock hold(checkedLock_);
  checkedFiles_.erase(std::remove(checkedFiles_.begin(), checkedFiles_.end(), file),
                      checkedFiles_.end());
}

void ScanResultStore::CheckAll() {
  base::AutoLock hold(checkedLock_);
  checkedFiles_ = allFiles_;
}

void ScanResultStore::ClearChecked() {
  base::AutoLock hold(checkedLock_);
  checkedFiles_.clear();
}

bool ScanResultStore::IsChecked(const RecoverFileInfo* file) const {
  if (!file)
    return false;
  return std::find(checkedFiles_.begin(), checkedFiles_.end(), file) != checkedFiles_.end();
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
