#ifndef VESTERLY_MODEL_NTFSFILESYSTEMMODELER_H_
#define VESTERLY_MODEL_NTFSFILESYSTEMMODELER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/BaseFileSystemModeler.h"
#include "model/NtfsFile.h"

// Finds deleted files on an NTFS volume by walking the MFT.
class NtfsFileSystemModeler : public BaseFileSystemModeler {
 public:
  // The MFT is read through a window of this many bytes of MFT clusters.
  static constexpr uint32_t kWindowBytes = 0x600000;
  static constexpr uint64_t kFirstUserRecord = 16;

  explicit NtfsFileSystemModeler(plat::HANDLE volume);
  ~NtfsFileSystemModeler() override;

  const char* GetClassName() const override { return "NtfsFileSystemModeler"; }
  int Open() override;
  // Returns the number of files reported.
  int64_t Scan(PartitionerInfo* volume, const std::atomic<uint32_t>* stopFlag,
               base::WaitableEvent* pauseEvent, const FileFoundCallback& onFile,
               const ScanProgressCallback& onProgress) override;
  int ReadRecordName(uint64_t record, FoundEntry* out) override;
  std::unique_ptr<CMftFile> OpenFileRecord(uint64_t record, int flag) override;

  // Reads record |record| (no window), requires "FILE" and parses it with
  // |mode| (CNtfsFile::ParseMode).
  std::unique_ptr<CNtfsFile> OpenNtfsRecord(uint64_t record, int mode);
  // Reads record |n| into |buffer| (recordSize() bytes), fixed up.
  bool ReadMftRecord(uint64_t n, uint8_t* buffer, bool useWindow);
  // The whole value of |attribute|, at most |maxBytes| long; false when it
  // is longer or a cluster of it cannot be read.
  bool ReadAttributeValue(const NtfsAttribute& attribute, uint32_t maxBytes,
                          std::vector<uint8_t>* out);
  // Bytes of |attribute|'s content that its value or runs hold.
  uint64_t ContentLength(const NtfsAttribute& attribute) const;
  // Volume cluster of MFT cluster |c| and the clusters left in its run.
  bool MftClusterToVolumeCluster(uint64_t c, uint64_t* volumeCluster,
                                 uint64_t* left) const;

  uint32_t clusterSize() const { return clusterSize_; }
  uint32_t recordSize() const { return recordSize_; }
  uint64_t recordCount() const { return recordCount_; }

 private:
  // Reads |count| MFT clusters from |c| into |buffer|; |*filled| = clusters
  // read. False when a read fails or |c| itself is not mapped.
  bool ReadMftClusters(uint64_t c, uint64_t count, uint8_t* buffer,
                       uint64_t* filled);
  bool ReadRecordByRequest(uint64_t n, uint8_t* buffer);
  // Fills the window from MFT cluster |c| with at least |k| clusters when the
  // MFT has them. A failed read is done again cluster by cluster, so that
  // only the clusters that cannot be read are marked as such.
  void FillWindow(uint64_t c, uint64_t k);
  // True when the window holds clusters [c, c + k) and all of them were read.
  bool WindowCovers(uint64_t c, uint64_t k) const;
  bool WindowHasRange(uint64_t c, uint64_t k) const;
  void DropWindow();
  // Fills |list| for the first data attribute of a found file.
  bool BuildExtents(uint64_t n, const NtfsAttribute& data,
                    std::vector<uint64_t>* clusters, ExtentList* list,
                    base::WaitableEvent* pauseEvent);

  std::vector<uint8_t> mftWindow_;
  uint64_t windowFirst_ = 0;
  uint64_t windowCount_ = 0;
  std::vector<bool> windowUnread_;  // per window cluster: its read failed
  uint32_t clusterSize_ = 0;
  uint32_t recordSize_ = 0;
  uint64_t recordCount_ = 0;
  std::unique_ptr<CNtfsFile> mftFile_;
  std::vector<uint8_t> recordBuffer_;
};

#endif  // VESTERLY_MODEL_NTFSFILESYSTEMMODELER_H_
