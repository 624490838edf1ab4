#ifndef VESTERLY_MODEL_PARTITIONERMANAGER_H_
#define VESTERLY_MODEL_PARTITIONERMANAGER_H_

#include <cstdint>
#include <vector>

#include "base/strings/string16.h"

class DiskAtaSmart;

// File-system type codes of a volume.
enum : int32_t {
  kFileSystemUnknown = -1,
  kFileSystemFat = 3,
  kFileSystemExFat = 4,
  kFileSystemNtfs = 5,
};

// One volume on one disk. Created on the heap and kept until the process ends.
class PartitionerInfo {
 public:
  PartitionerInfo();

  base::string16 GetRootPath() const { return rootPath_; }
  base::string16 GetName() const { return name_; }
  base::string16 GetTotalSizeText() const { return totalSizeText_; }
  base::string16 GetFreeSizeText() const { return freeSizeText_; }

  void SetRootPath(const base::string16& rootPath);
  void SetName(const base::string16& name);
  void SetTotalSizeText(const base::string16& text);
  void SetFreeSizeText(const base::string16& text);

  int32_t GetFileSystemType() const { return fileSystemType_; }
  void SetFileSystemType(int32_t type) { fileSystemType_ = type; }
  int32_t GetDiskIndex() const { return diskIndex_; }
  void SetDiskIndex(int32_t index) { diskIndex_ = index; }

  // Read directly by callers as well.
  base::string16 rootPath_;     // "C:\"
  int32_t fileSystemType_;      // -1 unknown, 1..3 FAT, 4 exFAT, 5 NTFS
  base::string16 name_;         // "C:"; the device is "\\.\" + name
  int32_t diskIndex_;           // position in the disk list, -1 none
  base::string16 totalSizeText_;
  base::string16 freeSizeText_;
};

// The folder path that a found file of |volume| shows: the volume's root
// path in front of |folder|, its folder on the volume; |folder| itself
// without a volume.
base::string16 FolderShownOnVolume(const PartitionerInfo* volume, const base::string16& folder);

// Process-wide list of volumes, in insertion order. Does not own the records.
class PartitionerManager {
 public:
  static PartitionerManager* GetInstance();

  PartitionerManager() = default;
  PartitionerManager(const PartitionerManager&) = delete;
  PartitionerManager& operator=(const PartitionerManager&) = delete;

  void AddPartition(PartitionerInfo* info);
  // First non-null record of the disk whose root equals |root| exactly.
  PartitionerInfo* FindPartition(int32_t diskIndex, const base::string16& root) const;
  // Appends the disk's records to |out| (not cleared first).
  void GetDiskPartitions(int32_t diskIndex, std::vector<PartitionerInfo*>& out) const;
  PartitionerInfo* GetFirstDiskPartition() const;
  int32_t GetCount() const { return static_cast<int32_t>(partitions_.size()); }

 private:
  std::vector<PartitionerInfo*> partitions_;
};

// Builds the disk list (DiskAtaSmart::Init) and appends one record per drive
// letter of each disk to |manager|. Exceptions end the build quietly.
void BuildVolumeList(DiskAtaSmart* diskAtaSmart, PartitionerManager* manager);

// "NTFS" -> 5, "FAT32"/"FAT" -> 3, "exFAT" -> 4, anything else or no answer -> -1.
int32_t GetVolumeFileSystemType(const base::string16& rootPath);

// 1 when |rootPath| is the drive root of the system folder (case-insensitive).
int32_t IsSystemDriveRoot(const base::string16& rootPath);

#endif  // VESTERLY_MODEL_PARTITIONERMANAGER_H_
