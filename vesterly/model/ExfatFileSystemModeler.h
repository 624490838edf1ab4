#ifndef VESTERLY_MODEL_EXFATFILESYSTEMMODELER_H_
#define VESTERLY_MODEL_EXFATFILESYSTEMMODELER_H_

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/BaseFileSystemModeler.h"
#include "model/ClaimedClusters.h"
#include "model/ClusterBitSet.h"
#include "model/EntryStarts.h"
#include "model/SectorWindow.h"
#include "model/WalkShare.h"

// What the walk needs to know of an exFAT directory.
struct ExfatDirRef {
  uint8_t secondaryFlags = 0;  // the stream's general secondary flags
  uint64_t number = FoundEntry::kRootRecord;
  uint32_t firstCluster = 0;
  uint64_t length = 0;  // bytes
  bool deleted = false;
  WalkShare share;  // of the scan's work
};

// Finds deleted files on exFAT volumes by walking the directory entry sets
// from the root. Reports every directory and every deleted file; a deleted
// directory whose first cluster is in use again is not walked. The folders'
// own clusters are walked twice: first only to note the clusters every entry
// names, then to report. A directory is read on past the clusters its
// entries name into the next free cluster that no other entry names, while
// that cluster holds well-formed deleted entry sets naming data right after
// it.
class ExfatFileSystemModeler : public BaseFileSystemModeler {
 public:
  static constexpr uint32_t kFatWindowSectors = 1024;
  // Consecutive directory clusters are read this many bytes at a time.
  static constexpr uint32_t kUnitBytes = 0x500000;
  static constexpr uint64_t kFirstNumber = 15;
  // Directory walks deeper than this are taken as damaged metadata.
  static constexpr int kMaxWalkDepth = 128;
  // General secondary flags of a stream.
  static constexpr uint8_t kNoFatChain = 0x02;
  // A set has at most this many entries after its file entry.
  static constexpr size_t kMaxSecondaries = 18;
  // The first pass's part of the scan's work: it reads the folders alone,
  // the second also every found file's content.
  static constexpr double kNotingShare = 0.1;
  // A cluster read on into names data at most this many clusters after it.
  static constexpr uint64_t kMaxReadOnGap = 4096;

  explicit ExfatFileSystemModeler(plat::HANDLE volume);
  ~ExfatFileSystemModeler() override;

  const char* GetClassName() const override { return "ExfatFileSystemModeler"; }
  // Fails when the boot sector cannot be read or leaves no cluster on the
  // volume. The cluster count is held to what the volume, the device and
  // the table hold.
  int Open() override;
  // Returns 0, or kScanFailed when the root folder or the table cannot be
  // read. Passes the pause gate before each folder unit.
  int64_t Scan(PartitionerInfo* volume, const std::atomic<uint32_t>* stopFlag,
               base::WaitableEvent* pauseEvent, const FileFoundCallback& onFile,
               const ScanProgressCallback& onProgress) override;
  int ReadClusters(uint64_t cluster, uint32_t count, uint8_t* buffer) override;

  // The cluster after |cluster| in the table; 0 at the chain's end or
  // where the table leads outside the cluster heap.
  uint32_t NextCluster(uint32_t cluster);
  // Whether the allocation bitmap marks |cluster| as in use (false when no
  // bitmap is known).
  bool IsClusterInUse(uint32_t cluster);
  // The clusters of a deleted file's data from |first|, at most |count|:
  // consecutive when |flags| say there is no chain, else along the table; a
  // chain whose entries were cleared goes on through the free clusters the
  // bitmap shows. Shorter where the heap, the chain or the bitmap ends first,
  // and ending before the first cluster the bitmap marks in use.
  const std::vector<uint64_t>& ListClusters(uint32_t first, uint8_t flags, uint64_t count);
  // Whether |bytes| of a cluster hold deleted entry sets only, as a driver
  // writes them: whole file sets whose checksums hold (counted as they were
  // written), each well-formed on this volume, at least one, and zeros after
  // the last. |openSet| is the start of a set begun in the cluster before
  // (empty: none), which the cluster must complete. |*lowest| gets the
  // lowest cluster the sets name (0: none).
  bool HoldsEntrySets(const uint8_t* cluster, size_t bytes, const std::vector<uint8_t>& openSet,
                      uint64_t* lowest) const;

 private:
  // The entry set being read.
  struct EntrySet {
    bool open = false;        // a file entry began it
    bool haveStream = false;  // its stream extension was read
    uint32_t attributes = 0;
    uint64_t creation = 0;
    uint64_t lastWrite = 0;
    uint8_t flags = 0;
    uint8_t nameLength = 0;
    uint32_t firstCluster = 0;
    uint64_t validLength = 0;
    uint64_t dataLength = 0;  // as allocated
    int got = 0;  // name characters read
    char16_t name[256] = {};
  };
  enum class Step { kGoOn, kEndDirectory, kEndScan };
  // What the walk of one directory keeps from unit to unit.
  struct DirWalk {
    EntrySet set;
    std::vector<uint8_t> unit;
    std::vector<ExfatDirRef> children;
    // The directory's own clusters, and those its reported entries (and its
    // subdirectories') name.
    ClaimedClusters claimed;
    // Unused entries at the end of the last unit read, and the bytes of a
    // set left open there.
    size_t trailingFree = 0;
    std::vector<uint8_t> openSet;
    // Set by the last unit when the directory may go on past it, with the
    // part of the work that reading on takes.
    bool mayReadOn = false;
    WalkShare readOnShare;
  };

  bool IsHeapCluster(uint64_t cluster) const {
    return cluster >= 2 && cluster - 2 < totalClusters_;
  }
  // False when the scan must end. A deleted directory's clusters and those
  // its reported entries name are added to |claimed|.
  bool WalkDirectory(const ExfatDirRef& dir, int depth, ClaimedClusters* claimed);
  // Reads |count| clusters at |cluster| as one unit of |dir|, walks its
  // entries and then the directories they name. With |readOn| the unit (one
  // cluster) is taken only when it holds entry sets that hold together with
  // the directory. |share| is the unit's part of the scan's work; the
  // |lastUnit| of a directory that may be read on gives half of it to that.
  Step ReadUnit(const ExfatDirRef& dir, uint32_t cluster, uint64_t count, int depth, bool readOn,
                bool lastUnit, const WalkShare& share, DirWalk* walk);
  // Reads a directory on from the cluster after |last|.
  // |share| is what is left of the directory's part of the scan's work.
  bool ReadOn(const ExfatDirRef& dir, uint32_t last, int depth, const WalkShare& share,
              DirWalk* walk);
  // The units the walk of |dir| reads, as far as its length or chain tells.
  uint64_t FolderUnits(const ExfatDirRef& dir);
  // Whether the cluster in |walk.unit| can follow the unit read before it.
  static bool ContinuesLastUnit(const DirWalk& walk);
  // Whether a cluster read on into, |cluster|, whose sets name |lowest| at
  // the least, holds together with the directory: what its sets name lies
  // after it, with nothing free between that the directory or another entry
  // does not account for.
  bool HoldsTogether(uint64_t cluster, uint64_t lowest, const ClaimedClusters& own);
  // Whether the |count| entries at |set| make one file set whose checksum
  // holds.
  static bool IsSetWhole(const uint8_t* set, size_t count);
  // Whether the whole deleted set |set| of |count| entries has every field
  // in the range a driver writes on this volume; |*first| gets the cluster
  // it names (0: none).
  bool IsSetWellFormed(const uint8_t* set, size_t count, uint64_t* first) const;
  // The clusters an entry of |length| bytes from |first| takes, as far as
  // the heap goes; empty outside the heap.
  std::pair<uint64_t, uint64_t> NamedRun(uint32_t first, uint64_t length) const;
  // The walk of |share| of the current pass over the folders begins.
  void ReportShare(const WalkShare& share) {
    ReportProgress(WalkShare{progressFrom_ + progressSpan_ * share.start,
                             progressSpan_ * share.size});
  }
  // Reads the entries of one unit; directories found are added to
  // |walk->children|, to be walked once the unit is done with.
  Step WalkUnit(const ExfatDirRef& dir, const uint8_t* unit, size_t bytes, DirWalk* walk);
  // Notes the clusters the complete set |set| of |dir| names and, unless
  // noting only, reports it; a directory is added to |walk->children|.
  // False when the report asks the walk to end.
  bool ReportSet(const ExfatDirRef& dir, const EntrySet& set, bool deleted, DirWalk* walk);
  bool Stopped() const {
    return stopFlag_ && stopFlag_->load(std::memory_order_relaxed) != 0;
  }
  // The table entry of |cluster|; false (and the scan fails) when the table
  // cannot be read there.
  bool ReadTableEntry(uint32_t cluster, uint32_t* value);
  // Takes the bitmap of the root's bitmap entry.
  void SetBitmap(uint32_t firstCluster, uint64_t length);
  // The first cluster from |from| on that the bitmap shows free; 0 past the
  // bitmap's end or when it cannot be read.
  uint32_t NextFreeCluster(uint64_t from);

  SectorWindow fatWindow_;
  SectorWindow bitmapWindow_;
  uint32_t fatLength_ = 0;
  uint32_t heapOffset_ = 0;
  uint32_t fatOffset_ = 0;
  uint64_t volumeLength_ = 0;
  uint64_t bitmapStart_ = 0;
  uint32_t bitmapSectors_ = 0;
  // Clusters the bitmap tells of, from cluster 2 on.
  uint64_t bitmapClusters_ = 0;
  ExfatDirRef rootDir_;
  uint64_t nextNumber_ = kFirstNumber;
  FoundEntry entry_;

  // The scan's arguments and scratch, for the walk.
  base::WaitableEvent* pauseEvent_ = nullptr;
  const FileFoundCallback* onFile_ = nullptr;
  // Set when the root folder or the table could not be read.
  bool failed_ = false;
  ClusterBitSet visitedClusters_;  // folder clusters walked
  // The first clusters entry sets name, as the first pass read them.
  EntryStarts entryStarts_;
  // The first pass over the folders only notes what their entries name.
  bool noting_ = false;
  // Clusters some entry seen names: every folder's, every deleted file's.
  ClaimedClusters named_;
  // The files the first pass noted, reported by the second, and the
  // clusters of data it reads for them.
  uint64_t notedFiles_ = 0;
  uint64_t notedData_ = 0;
  // Where the current pass lies in the scan's progress.
  double progressFrom_ = 0.0;
  double progressSpan_ = 1.0;
  ClusterBitSet chainClusters_;    // clusters of the list being built
  std::vector<uint64_t> clusterList_;
};

#endif  // VESTERLY_MODEL_EXFATFILESYSTEMMODELER_H_
