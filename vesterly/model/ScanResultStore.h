#ifndef VESTERLY_MODEL_SCANRESULTSTORE_H_
#define VESTERLY_MODEL_SCANRESULTSTORE_H_

#include <cstddef>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "base/synchronization/lock.h"

class PartitionerInfo;
class RecoverFileInfo;

namespace base {
template <typename T>
struct DefaultSingletonTraits;
}

// The found files of the run: per volume and all together in arrival order,
// the ticked ones and the current search results. Used on the UI thread.
// Records given with AdoptFile belong to the store, one set per scan: Clear
// lets go of the set, and its records are freed once nothing holds them
// (HoldRecords) any more. Records given with AddFile stay their owner's.
class ScanResultStore {
 public:
  using FileList = std::vector<RecoverFileInfo*>;
  using PartitionMap = std::map<PartitionerInfo*, std::unique_ptr<FileList>>;

  static ScanResultStore* GetInstance();

  ScanResultStore(const ScanResultStore&) = delete;
  ScanResultStore& operator=(const ScanResultStore&) = delete;

  // Nothing when either is null.
  void AddFile(PartitionerInfo* volume, RecoverFileInfo* file);
  // AddFile, and the store takes |file| over; without a volume the record
  // is freed at once.
  void AdoptFile(PartitionerInfo* volume, RecoverFileInfo* file);
  // Keeps every record the store owns now alive for as long as the result
  // lives; it may be dropped on any thread. For the workers that read
  // records after the user has left their scan.
  std::shared_ptr<const void> HoldRecords() const;
  // Records taken over by the store and not freed yet (this run's and those
  // of cleared scans still held).
  static size_t LiveOwnedRecords();
  // The volume's list (by address), or null.
  FileList* FindPartitionFiles(PartitionerInfo* volume);
  size_t GetFileCount() const { return allFiles_.size(); }
  // Empties the volume lists and the list of all files and lets go of the
  // records the store owns; the ticked list and the search results keep
  // the records that are not the store's.
  void Clear();

  // A file is in the ticked list once, in the order of its first tick.
  void CheckFile(RecoverFileInfo* file);
  // Nothing for null or a file that is not ticked.
  void UncheckFile(RecoverFileInfo* file);
  // Ticks or unticks every file of |files| (one pass over the ticked list).
  void SetChecked(const std::vector<RecoverFileInfo*>& files, bool checked);
  void CheckAll();
  void ClearChecked();
  size_t GetCheckedCount() const { return checkedFiles_.size(); }
  bool IsChecked(const RecoverFileInfo* file) const;

  void AddSearchResult(RecoverFileInfo* file);
  // The search results become all files; nothing while no file is stored.
  void ResetSearchResults();
  void ClearSearchResults();
  size_t GetSearchResultCount() const { return searchResults_.size(); }

  // Read directly by the result views; the search box takes the search lock
  // around its own changes of the search results.
  const FileList& GetAllFiles() const { return allFiles_; }
  // The volumes and their files, in the store's order of volumes.
  const PartitionMap& GetPartitionFiles() const { return partitionFiles_; }
  const FileList& GetCheckedFiles() const { return checkedFiles_; }
  FileList& GetSearchResults() { return searchResults_; }
  base::Lock& GetCheckedLock() { return checkedLock_; }
  base::Lock& GetSearchLock() { return searchLock_; }

 private:
  friend struct base::DefaultSingletonTraits<ScanResultStore>;
  class OwnedRecords;

  ScanResultStore();
  ~ScanResultStore();

  PartitionMap partitionFiles_;
  FileList allFiles_;
  base::Lock filesLock_;
  FileList checkedFiles_;
  // The same files, for the per-row tick test.
  std::unordered_set<const RecoverFileInfo*> checkedSet_;
  base::Lock checkedLock_;
  FileList searchResults_;
  base::Lock searchLock_;
  // The records of the current scan that the store owns.
  std::shared_ptr<OwnedRecords> owned_;
};

#endif  // VESTERLY_MODEL_SCANRESULTSTORE_H_
