#ifndef VESTERLY_MODEL_BASEFILESYSTEMMODELER_H_
#define VESTERLY_MODEL_BASEFILESYSTEMMODELER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/AbstractFileSystemModeler.h"
#include "model/ExtentList.h"
#include "model/FoundEntry.h"
#include "model/RecoverFileInfo.h"
#include "model/ScanCacheContent.h"
#include "model/ScanProgressMeter.h"
#include "model/WalkProgress.h"
#include "platform/storage/device_io.h"

class CMftFile;

// The extension search of the system: from the last dot of the name on (dot
// included), or empty; a blank or a backslash after the dot means none.
base::string16 FindFileExtension(const base::string16& name);

// Base of the NTFS, FAT and exFAT readers: volume access in sectors and
// clusters, file content from a cluster list, reporting and extracting found
// files. Without a volume it serves the restore thread's Extract only.
class BaseFileSystemModeler : public AbstractFileSystemModeler {
 public:
  // Largest content that is read and stored for one file.
  static constexpr uint64_t kMaxStoredContent = kMaxContentLength;
  // Content is read, encrypted and stored in pieces of this size.
  static constexpr uint32_t kContentChunk = 1u << 20;
  // Folder walks longer than this are taken as damaged metadata.
  static constexpr int kMaxFolderDepth = 1024;

  // Takes ownership of |volume| (may be INVALID_HANDLE_VALUE).
  explicit BaseFileSystemModeler(plat::HANDLE volume);
  ~BaseFileSystemModeler() override;

  const char* GetClassName() const override { return "BaseFileSystemModeler"; }
  int Open() override;
  int64_t Scan(PartitionerInfo* volume, const std::atomic<uint32_t>* stopFlag,
               base::WaitableEvent* pauseEvent, const FileFoundCallback& onFile,
               const ScanProgressCallback& onProgress) override;
  int Extract(const RecoverFileInfo* info, const base::string16& targetPath,
              int* unused, const ExtractProgressCallback& onProgress) override;
  ContentError ExtractError() const override { return extractError_; }
  void Close() override;

  // Passes the pause gate: waits on the event and signals it again.
  using PauseGate = std::function<void(base::WaitableEvent*)>;
  // Replaces the gate's wait (tests).
  void SetPauseGate(PauseGate gate) { pauseGate_ = std::move(gate); }
  // The clock of the time-left estimate (tests); empty: the steady clock.
  using Clock = ScanProgressMeter::Clock;
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // Reads |count| clusters at |cluster| into |buffer|. Non-zero on success;
  // clusters past the volume's end (when known) are never read.
  virtual int ReadClusters(uint64_t cluster, uint32_t count, uint8_t* buffer);
  // Non-zero and fills |out| when record |record| is known.
  virtual int ReadRecordName(uint64_t record, FoundEntry* out);
  // The parsed record, or null. |flag| 1: name only; 0: in full.
  virtual std::unique_ptr<CMftFile> OpenFileRecord(uint64_t record, int flag);
  // The whole content in a new buffer (|*length| = its size), or null (also
  // when a listed cluster cannot be read).
  virtual std::unique_ptr<uint8_t[]> ReadFileContent(const FoundEntry& entry,
                                                     const ExtentList& list,
                                                     uint64_t* length);

  // Hands the content to |sink| in order, in pieces of at most
  // kContentChunk bytes; exactly |list.size| bytes in all unless |sink|
  // returns false or a listed cluster cannot be read (then false). Sparse and
  // unlisted bytes are zeros.
  using ContentSink = std::function<bool(const uint8_t*, size_t)>;
  bool ReadFileContentChunks(const FoundEntry& entry, const ExtentList& list,
                             const ContentSink& sink);

  // Builds the record, stores the content, fills the folder path and calls
  // |onFile| (or deletes the record when there is none). Returns 1, or 0
  // when the scan was stopped while the content was read (nothing is
  // reported then). A content that cannot be read whole, or whose clusters
  // do not reach its end, is not stored.
  int ReportFoundFile(const FoundEntry& entry, const ExtentList& list,
                      const FileFoundCallback& onFile);
  // Folder path of record |record| from the root, each folder followed by
  // '\'. Returns the path length, or 0 when the walk failed (the path is then
  // empty).
  int BuildParentPath(uint64_t record, base::string16* path,
                      base::string16* parentName,
                      std::vector<PathChainEntry>* chain);
  // One read of |count| sectors at |sector|. Non-zero on success.
  int ReadSectors(uint64_t sector, uint32_t count, uint8_t* buffer);

  uint16_t bytes_per_sector() const { return bytesPerSector_; }
  uint32_t sectors_per_cluster() const { return sectorsPerCluster_; }
  uint64_t total_clusters() const { return totalClusters_; }

 protected:
  // Reads |length| bytes at byte |offset| of the volume. True only for a
  // complete read.
  bool ReadVolume(uint64_t offset, void* buffer, uint32_t length);
  // The volume's first sector (bytesPerSector_ bytes, at least 512); false
  // when it cannot be read.
  bool ReadBootSector(std::vector<uint8_t>* boot);
  // Reads |count| clusters of a data area whose cluster 2 begins at sector
  // |firstSector| (as FAT and exFAT number them). Non-zero on success.
  int ReadDataAreaClusters(uint64_t firstSector, uint64_t cluster, uint32_t count,
                           uint8_t* buffer);
  // Bytes per cluster, 0 when unknown.
  uint32_t ClusterBytes() const {
    return sectorsPerCluster_ * bytesPerSector_;
  }

  // Makes |meter| the running scan's progress until the scope ends.
  class ProgressScope {
   public:
    ProgressScope(BaseFileSystemModeler* reader, ScanProgressMeter* meter) : reader_(reader) {
      reader_->progress_ = meter;
      reader_->walkProgress_ = WalkProgress(meter, reader_->ClusterBytes());
    }
    ~ProgressScope() {
      reader_->progress_ = nullptr;
      reader_->walkProgress_ = WalkProgress();
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

   private:
    BaseFileSystemModeler* reader_;
  };
  // The walk of |share| of a folder tree begins (see WalkProgress).
  void ReportProgress(const WalkShare& share) { walkProgress_.Walking(share); }

  // Waits while the scan is paused; readers call it between units of work.
  // A wait is left out of |progress_|'s running time.
  void PassPauseGate(base::WaitableEvent* pauseEvent);

  uint16_t bytesPerSector_ = 0;
  // 32 bits: exFAT clusters may hold 65536 sectors or more.
  uint32_t sectorsPerCluster_ = 0;
  uint64_t totalClusters_ = 0;
  plat::HANDLE volume_ = plat::INVALID_HANDLE_VALUE;
  bool prepared_ = false;
  // The running scan's stop flag, looked at between the pieces of a
  // content; null outside a scan.
  const std::atomic<uint32_t>* stopFlag_ = nullptr;
  // The running scan's progress; null outside a scan.
  ScanProgressMeter* progress_ = nullptr;
  // The volume that the last scan was given: the folder path that its found
  // files show begins with its root (FolderShownOnVolume).
  const PartitionerInfo* scanVolume_ = nullptr;
  // The progress of a folder-tree walk, told every cluster of the data area
  // read during a scan.
  WalkProgress walkProgress_;
  Clock clock_;

 private:
  // Encrypts and appends the content to the scan cache; sets the record's
  // stored offset and length. False when the scan was stopped meanwhile.
  bool StoreContent(const FoundEntry& entry, const ExtentList& list,
                    RecoverFileInfo* info);

  // Kept by StoreContent from one found file to the next: the piece buffer
  // and cipher stream, and the buffer of clusters only partly wanted.
  ContentStoreState contentState_;
  ContentError extractError_ = ContentError::kNone;
  std::vector<uint8_t> clusterPiece_;
  PauseGate pauseGate_;
};

#endif  // VESTERLY_MODEL_BASEFILESYSTEMMODELER_H_
