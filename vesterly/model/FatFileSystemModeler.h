#ifndef VESTERLY_MODEL_FATFILESYSTEMMODELER_H_
#define VESTERLY_MODEL_FATFILESYSTEMMODELER_H_

#include <atomic>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/BaseFileSystemModeler.h"
#include "model/ClaimedClusters.h"
#include "model/EntryStarts.h"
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
  // The steps the deleted folders' read-ons may take in one scan, per
  // cluster of the volume: table steps, folders compared and clusters read,
  // a read counting as many steps (so read-ons read the volume about four
  // times at most). Once spent, no read-on takes a cluster more.
  static constexpr uint64_t kReadOnStepsPerCluster = 64;
  static constexpr uint64_t kReadOnStepsPerRead = 16;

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
  // Long-name pieces gathered in front of a short entry. A name is taken
  // only whole: from the piece that holds its end down to piece 1, in one
  // run right before the short entry.
  struct LongName {
    // Takes piece |e| (its first byte as read). A piece that holds a name's
    // end, or has another checksum, begins a new name. False when it is not
    // well formed (the name is then spoilt).
    bool Take(const uint8_t* e);
    // A record that is not a piece ends the run.
    void Clear() { *this = LongName(); }
    // The whole name gathered for short entry |e| into |name|; its length,
    // or 0 when there is none.
    int NameFor(const uint8_t* e, char16_t* name) const;
    // Whether the pieces gathered, whole or not, were made for |e|.
    bool Fits(const uint8_t* e) const;
    bool open() const { return pieces > 0; }

    char16_t chars[FoundEntry::kMaxName] = {};
    int length = 0;  // characters held, at the end of |chars|
    int pieces = 0;
    uint8_t checksum = 0;
    uint8_t next = 0;    // the number a live name's next piece carries
    bool whole = false;  // it began with its end and lacks no piece so far
  };
  // Where a deleted folder read so far ends: the evidence for whose a later
  // cluster of deleted entries is.
  struct Tail {
    uint32_t last = 0;   // its last cluster
    uint64_t front = 0;  // where its next file's data would begin
    LongName name;       // a name its last cluster leaves open
    uint32_t lastChild = 0;  // the subfolder its last entry names, if so
    bool open = false;   // its last cluster is full: it may go on
  };
  enum class Step { kGoOn, kEndDirectory, kEndScan };
  // How well a cluster goes on from a folder's tail: not at all, in the
  // order clusters were given out, or with a name or ".." that ties it.
  enum class Fit { kNone, kOrder, kEvidence };
  // Whose a cluster is: this folder's, more than one's alike, another
  // folder's, or none that is known.
  enum class Owner { kThis, kNobody, kOther, kUnknown };

  bool IsDataCluster(uint64_t cluster) const {
    return cluster >= 2 && cluster - 2 < totalClusters_;
  }
  bool Stopped() const { return stopFlag_ && stopFlag_->load(std::memory_order_relaxed) != 0; }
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
  // zeros) or a well-formed entry marked deleted, each long name fitting
  // the short entry it leads to.
  bool HoldsDeletedEntries(const uint8_t* unit, size_t bytes, size_t from) const;
  // Where a walk of |unit| stops: at its first record that begins with 0,
  // unless what follows holds deleted entries only, given out in turn
  // after the files before them (|front|: where the folder's next file
  // would begin at the unit's start; 0 when not known).
  size_t WalkEnd(const uint8_t* unit, size_t bytes, uint64_t front);
  // Whether the files |unit| names from byte |from| on were given their
  // clusters in turn from |front| (0: from the first of them).
  bool GivenInTurn(const uint8_t* unit, size_t from, size_t bytes, uint64_t front);
  // Whether the deleted entries in |unit|, read from |cluster|, hold
  // together with a folder whose next file begins at |front|: the first
  // entry with a start cluster starts at the first free cluster from there
  // that is not taken. A cluster |searched| for past other data must name
  // such an entry.
  bool HoldsTogether(const uint8_t* unit, uint32_t cluster, bool searched, uint64_t front);
  // The start cluster of the first entry in |unit| that names one; 0 when
  // none does.
  uint32_t FirstStart(const uint8_t* unit) const;
  // Whether |unit| begins with the "." and ".." entries of |dir|.
  bool BeginsOwnFolder(const DirRef& dir, const uint8_t* unit) const;
  // Whether |start| is the first free cluster from |front| on that is not
  // taken, |skip| passed over; |start| itself may be taken (by the file or
  // folder that begins there).
  bool IsNextFree(uint64_t front, uint32_t start, uint32_t skip);
  // Whether no cluster in [from, to) but |skip| is free and not taken.
  bool NoneFreeUntaken(uint64_t from, uint64_t to, uint32_t skip);
  // The first cluster in [from, to) that is free and not taken; 0 when none
  // is, or when the read-ons' steps are spent.
  uint32_t FreeUntakenIn(uint64_t from, uint64_t to);
  // The first free cluster after |cluster| that is not taken; 0 when none
  // is left.
  uint32_t NextFreeUntaken(uint32_t cluster);
  // The cluster the deleted folder beginning at |first| goes on in after
  // |cluster|, read into |unit|; 0 when it ends. It passes over what is
  // not its own: clusters in use or taken, folders' first clusters, file
  // data, and clusters that fit more than one folder.
  uint32_t NextFolderCluster(uint32_t first, uint32_t cluster, uint8_t* unit);
  // Whose |unit|, read from |cluster|, is: the folder beginning at |first|
  // only when it fits that one better than every other folder's tail.
  Owner OwnerOf(uint32_t first, const uint8_t* unit, uint32_t cluster, bool searched);
  // The open tails |unit|, read from |cluster|, holds together with (see
  // HoldsTogether; each such tail's read-on reaches it at once), |first|'s
  // left out. Only tails the volume leaves no free, untaken cluster between
  // are looked at.
  std::vector<uint32_t> TailsHeldWith(uint32_t first, const uint8_t* unit, uint32_t cluster);
  // How well |unit| goes on from |tail|, of the folder beginning at
  // |first|, when it |holds| together with it; |parents|: see NamedParents.
  Fit FitAfter(uint32_t first, const Tail& tail, const uint8_t* unit, uint32_t cluster, bool holds,
               const std::vector<uint32_t>& parents);
  // Sets the tail of the folder beginning at |first|, indexed while open.
  void SetTail(uint32_t first, const Tail& tail);
  // The parents the ".." of the folders |unit| names give.
  std::vector<uint32_t> NamedParents(const uint8_t* unit);
  // |tail| after |unit|, read from |cluster| with |before| open from the
  // cluster before it.
  void Summarize(const uint8_t* unit, uint32_t cluster, const LongName& before, Tail* tail);
  // The clusters a deleted file starting at |start| with |size| bytes took
  // into clusterList_: its start and the free clusters after it.
  void FileClusters(uint32_t start, uint64_t size);
  // Where the data given out after what entry |e| names would begin.
  uint64_t AfterEntry(const uint8_t* e);
  // Takes clusterList_'s runs.
  void TakeFileClusters();
  // Takes the clusters of the files |unit| names.
  void TakeNamedFiles(const uint8_t* unit);
  // False when the scan must end. Collecting, a deleted directory's first
  // cluster only is read and nothing is reported.
  bool WalkDirectory(const DirRef& dir, int depth);
  Step WalkUnit(const DirRef& dir, const uint8_t* unit, size_t bytes, LongName* longName,
                int depth, uint64_t front, const WalkShare& share);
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
  // The first clusters entries name, as the walk has read them.
  EntryStarts entryStarts_;
  // The longest run of clusters in use met by NextFreeCluster, [first,
  // second): deleted files after the same live data skip it at once.
  std::pair<uint64_t, uint64_t> usedRun_{0, 0};
  // Clusters looked at by a search for a deleted folder's next cluster and
  // found to hold other data.
  ClaimedClusters searched_;
  // Clusters deleted folders and their files take, and those of clusters
  // that fit more than one folder: never a read-on's.
  ClaimedClusters taken_;
  // Counts a read-on's step; false once the scan's steps are spent.
  bool ReadOnStep(uint64_t steps = 1) {
    readOnSteps_ += steps;
    return !ReadOnSpent();
  }
  bool ReadOnSpent() const { return readOnSteps_ > kReadOnStepsPerCluster * totalClusters_; }
  uint64_t readOnSteps_ = 0;
  // The tails of the deleted folders read, by first cluster; the open ones
  // also by front and by last cluster, each with its first cluster.
  std::unordered_map<uint32_t, Tail> tails_;
  std::set<std::pair<uint64_t, uint32_t>> openByFront_;
  std::set<std::pair<uint32_t, uint32_t>> openByLast_;
  // The first pass: it collects folder starts and tails, reports nothing.
  bool collecting_ = false;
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
