#ifndef VESTERLY_MODEL_FATFILESYSTEMMODELER_H_
#define VESTERLY_MODEL_FATFILESYSTEMMODELER_H_

#include <atomic>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/BaseFileSystemModeler.h"
#include "model/ClaimedClusters.h"
#include "model/SectorWindow.h"
#include "model/WalkShare.h"

// Finds deleted files on FAT12, FAT16 and FAT32 volumes by walking the
// directory tree from the root. Reports every directory, every deleted file
// and every file inside a deleted directory. A deleted file or directory has
// lost its chain: its clusters are taken as its first one and the free
// clusters that follow it, as they were given out; a deleted directory's
// later clusters lie past the data of the files it names.
class FatFileSystemModeler : public BaseFileSystemModeler {
 public:
  static constexpr uint32_t kFatWindowSectors = 1024;
  static constexpr uint64_t kFirstNumber = 15;
  // Directory walks deeper than this are taken as damaged metadata.
  static constexpr int kMaxWalkDepth = 128;
  // A long search for a deleted folder's next cluster passes the pause gate
  // after this many clusters.
  static constexpr uint64_t kSearchPauseEvery = 1024;

  explicit FatFileSystemModeler(plat::HANDLE volume);
  ~FatFileSystemModeler() override;

  const char* GetClassName() const override { return "FatFileSystemModeler"; }
  int Open() override;
  // Returns the number of directory entries visited, or kScanFailed when the
  // root directory or the table cannot be read. Progress is the share of the
  // folder tree walked, a deleted folder's also by the clusters its walk
  // reaches and reads.
  int64_t Scan(PartitionerInfo* volume, const std::atomic<uint32_t>* stopFlag,
               base::WaitableEvent* pauseEvent, const FileFoundCallback& onFile,
               const ScanProgressCallback& onProgress) override;
  int ReadClusters(uint64_t cluster, uint32_t count, uint8_t* buffer) override;

  // The cluster after |cluster| in the table; 0 at the chain's end.
  uint32_t NextCluster(uint32_t cluster);
  // The first free cluster after |cluster|; 0 when none is left.
  uint32_t NextFreeCluster(uint32_t cluster);

  uint8_t fatType() const { return fatType_; }

 private:
  // A directory being walked.
  struct DirRef {
    uint32_t firstCluster = 0;
    uint32_t parentCluster = 0;  // 0: the root
    uint64_t number = FoundEntry::kRootRecord;
    bool deleted = false;
    bool root = false;
    WalkShare share;  // of the scan's work
  };
  // Long-name pieces gathered in front of a short entry.
  struct LongName {
    char16_t chars[FoundEntry::kMaxName] = {};
    int length = 0;  // characters held, at the end of |chars|
    uint8_t checksum = 0;
    bool dropped = false;  // too many pieces: the short name stands
  };
  enum class Step { kGoOn, kEndDirectory, kEndScan };

  bool IsDataCluster(uint64_t cluster) const {
    return cluster >= 2 && cluster - 2 < totalClusters_;
  }
  // The raw table entry of |cluster| into |*value|. False outside the table
  // or when it cannot be read (then the scan fails).
  bool TableEntry(uint32_t cluster, uint32_t* value);
  bool IsFreeCluster(uint32_t cluster) {
    uint32_t value = 0;
    return TableEntry(cluster, &value) && value == 0;
  }
  // Whether short entry |e| is well-formed as drivers write one: legal name
  // bytes, attributes, times and dates, a start cluster and size that fit
  // the volume. Its first byte is not looked at.
  bool WellFormedShort(const uint8_t* e) const;
  // Whether every record of |unit| from byte |from| on is unused (all
  // zeros) or a well-formed entry marked deleted (0xE5, or 0 as some
  // drivers write), each long name fitting the short entry it leads to.
  bool HoldsDeletedEntries(const uint8_t* unit, size_t bytes, size_t from) const;
  // Where a walk of |unit| stops: at its first record that begins with 0,
  // unless what follows holds deleted entries only.
  size_t WalkEnd(const uint8_t* unit, size_t bytes) const;
  // Whether the deleted entries in |unit|, read from |cluster|, hold
  // together with the folder read on: the first entry with a start cluster
  // starts at the first free cluster from |front| that neither |claims| nor
  // |cluster| take. A cluster |searched| for past other data must name such
  // an entry.
  bool HoldsTogether(const uint8_t* unit, uint32_t cluster, bool searched,
                     const ClaimedClusters& claims, uint64_t front);
  // Whether |unit| begins with the "." and ".." entries of |dir|.
  bool BeginsOwnFolder(const DirRef& dir, const uint8_t* unit) const;
  // The first free cluster after |cluster| that |claims| does not hold; 0
  // when none is left.
  uint32_t NextFreeUnclaimed(uint32_t cluster, const ClaimedClusters& claims);
  // The cluster a deleted directory goes on in after |cluster|, read into
  // |unit|; 0 when it ends. |front|: see HoldsTogether.
  uint32_t NextFolderCluster(uint32_t cluster, const ClaimedClusters& claims, uint64_t front,
                             uint8_t* unit);
  // Looks on past file data from |cluster| for the next cluster of deleted
  // entries; each cluster of the volume is looked at by one search only.
  uint32_t SearchFolderCluster(uint32_t cluster, const ClaimedClusters& claims, uint64_t front,
                               uint8_t* unit);
  // The first clusters of the folders the tree names outside read-ons.
  void CollectFolderStarts();
  // False when the scan must end. A deleted directory's walk adds the
  // clusters it and its files take to |claims| (required for it).
  bool WalkDirectory(const DirRef& dir, int depth, ClaimedClusters* claims);
  // |front|, for a deleted directory: where its next file's clusters
  // begin, moved on past each one it names.
  Step WalkUnit(const DirRef& dir, const uint8_t* unit, size_t bytes, LongName* longName,
                int depth, ClaimedClusters* claims, uint64_t* front, const WalkShare& share);
  // Reports short entry |e| of |dir| named in entry_; |*number| = its
  // running number. False when the report asks the walk to end.
  bool ReportEntry(const DirRef& dir, const uint8_t* e, uint64_t* number);
  uint32_t StartCluster(const uint8_t* e) const;
  // The units the walk of |dir| reads, as far as its chain tells; 0 when
  // not known ahead.
  uint64_t FolderUnits(const DirRef& dir);

  SectorWindow fatWindow_;
  // Live and deleted directories are walked apart: a deleted one whose
  // space was reused never hides a live one.
  std::unordered_set<uint32_t> liveClusters_;
  std::unordered_set<uint32_t> deletedClusters_;
  // The first clusters of folders named anywhere in the scan (and the FAT32
  // root's): never a read-on's.
  std::unordered_set<uint32_t> folderStarts_;
  // The longest run of clusters in use met by NextFreeCluster, [first,
  // second): deleted files after the same live data skip it at once.
  std::pair<uint64_t, uint64_t> usedRun_{0, 0};
  // Clusters looked at by a search for a deleted folder's next cluster and
  // found to hold other data.
  ClaimedClusters searched_;
  uint16_t rootDirSectors_ = 0;
  uint32_t sectorsPerFat_ = 0;
  uint32_t firstDataSector_ = 0;
  uint32_t fatStartSector_ = 0;
  uint32_t totalSectors_ = 0;
  uint8_t fatType_ = 0;
  uint32_t rootCluster_ = 0;
  uint64_t nextNumber_ = kFirstNumber;
  FoundEntry entry_;

  // The scan's arguments, for the walk.
  base::WaitableEvent* pauseEvent_ = nullptr;
  const FileFoundCallback* onFile_ = nullptr;
  bool readFailed_ = false;  // the root or the table could not be read
  int64_t visited_ = 0;
  std::vector<uint64_t> clusterList_;
};

#endif  // VESTERLY_MODEL_FATFILESYSTEMMODELER_H_
