/*
 * Keeps plain pointers to the found files in several lists, beside one shared set that owns the
 * adopted records. AddFile and AdoptFile fill the volume lists and the list of all files; the
 * ticked list and the search results are separate lists of pointers to the same records. Clear
 * swaps the owned set for an empty one, then takes its records out of the ticked and search lists
 * before it lets the set go. The files, the ticks and the search results have a lock each, and no
 * method here holds two of them at once.
 */
#include "model/ScanResultStore.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "base/memory/singleton.h"
#include "model/RecoverFileInfo.h"

namespace {

// Atomic because the last holder of a set, which lowers the count, may be dropped on another
// thread.
std::atomic<size_t> g_liveOwnedRecords{0};

}  // namespace

// The records of one scan; freed with the last holder.
class ScanResultStore::OwnedRecords {
 public:
  OwnedRecords() = default;
  OwnedRecords(const OwnedRecords&) = delete;
  OwnedRecords& operator=(const OwnedRecords&) = delete;
  // The body runs before records_ is destroyed, so the size still counts the records about to be
  // freed.
  ~OwnedRecords() { g_liveOwnedRecords -= records_.size(); }

  // |file| must come from new and be added only once: the set deletes it when it goes.
  void Add(RecoverFileInfo* file) {
    records_.emplace_back(file);
    ++g_liveOwnedRecords;
  }
  bool empty() const { return records_.empty(); }
  // Plain addresses for quick lookup; they may be dereferenced only while this set is alive.
  std::unordered_set<const RecoverFileInfo*> Members() const {
    std::unordered_set<const RecoverFileInfo*> members;
    members.reserve(records_.size());
    for (const auto& record : records_)
      members.insert(record.get());
    return members;
  }

 private:
  std::vector<std::unique_ptr<RecoverFileInfo>> records_;
};

// static
ScanResultStore* ScanResultStore::GetInstance() {
  return base::Singleton<ScanResultStore>::get();
}

// owned_ is never null: it is made here and Clear swaps in a new set, so its users need no check.
ScanResultStore::ScanResultStore() : owned_(std::make_shared<OwnedRecords>()) {}
ScanResultStore::~ScanResultStore() = default;

// static
size_t ScanResultStore::LiveOwnedRecords() {
  return g_liveOwnedRecords.load();
}

void ScanResultStore::AdoptFile(PartitionerInfo* volume, RecoverFileInfo* file) {
  if (!file)
    return;
  if (!volume) {
    delete file;
    return;
  }
  owned_->Add(file);
  AddFile(volume, file);
}

// Shares the set itself, not a copy, so records adopted later in the same scan stay alive with the
// result too.
std::shared_ptr<const void> ScanResultStore::HoldRecords() const {
  return owned_;
}

void ScanResultStore::AddFile(PartitionerInfo* volume, RecoverFileInfo* file) {
  if (!volume || !file)
    return;
  FileList* list = FindPartitionFiles(volume);
  if (list) {
    list->push_back(file);
  } else {
    base::AutoLock hold(filesLock_);
    // Count and value: a new list with the one entry |file|.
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
  // Made before the lock is taken; after the swap it holds the old records, and owned_ is an empty
  // set ready for the next scan.
  std::shared_ptr<OwnedRecords> retired = std::make_shared<OwnedRecords>();
  {
    base::AutoLock hold(filesLock_);
    partitionFiles_.clear();
    allFiles_.clear();
    retired.swap(owned_);
  }
  // Without owned records, whatever is ticked or found by a search belongs to others and stays.
  if (retired->empty())
    return;
  // The lists must not point at records that go now.
  const std::unordered_set<const RecoverFileInfo*> gone = retired->Members();
  auto isGone = [&gone](RecoverFileInfo* file) { return gone.count(file) != 0; };
  {
    base::AutoLock hold(checkedLock_);
    checkedFiles_.erase(std::remove_if(checkedFiles_.begin(), checkedFiles_.end(), isGone),
                        checkedFiles_.end());
    for (const RecoverFileInfo* file : gone)
      checkedSet_.erase(file);
  }
  {
    base::AutoLock hold(searchLock_);
    searchResults_.erase(std::remove_if(searchResults_.begin(), searchResults_.end(), isGone),
                         searchResults_.end());
  }
  // Freed here unless a worker still holds them.
  retired.reset();
}

void ScanResultStore::CheckFile(RecoverFileInfo* file) {
  base::AutoLock hold(checkedLock_);
  // The insert fails for a file already ticked, which keeps its first place in the list.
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
    // The set is already up to date, so one pass drops every entry it no longer holds: unticking
    // 300 of 10,000 files costs one pass, not 300. The others keep their order.
    checkedFiles_.erase(std::remove_if(checkedFiles_.begin(), checkedFiles_.end(),
                                       [this](RecoverFileInfo* f) { return !checkedSet_.count(f); }),
                        checkedFiles_.end());
  }
}

void ScanResultStore::CheckAll() {
  base::AutoLock hold(checkedLock_);
  // The ticked order becomes the arrival order; the order of earlier ticks is lost.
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
