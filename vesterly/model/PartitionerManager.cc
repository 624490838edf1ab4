/*
 * Builds and serves the process-wide table of volumes. BuildVolumeList turns each disk's
 * drive-letter mask into PartitionerInfo records and appends them to the manager, whose lookups
 * are linear scans in insertion order and find nothing until records have been added. The manager
 * is created on first use behind one atomic slot and deleted at exit; the records are plain
 * pointers that its deletion leaves alone. The last two functions ask the platform about volumes
 * and take a root path.
 */
#include "model/PartitionerManager.h"

#include <array>
#include <atomic>
#include <thread>

#include "base/at_exit.h"
#include "base/logging.h"
#include "model/disklib/DiskAtaSmart.h"
#include "platform/storage/volumes.h"

namespace {

// 0: not made yet, 1: being made, otherwise the manager.
std::atomic<uintptr_t> g_instance{0};
// No heap object has address 1, so a slot value above this is a usable pointer and one comparison
// rules out both special states.
constexpr uintptr_t kUnderConstruction = 1;

void DeleteManager(void*) {
  // Taking the pointer out and leaving 0 in one step means a second call finds nothing to delete.
  const uintptr_t slot = g_instance.exchange(0, std::memory_order_acq_rel);
  if (slot > kUnderConstruction) delete reinterpret_cast<PartitionerManager*>(slot);
}

char16_t AsciiLower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

}  // namespace

// Disk -1 keeps an unfilled record out of GetFirstDiskPartition, which looks for index 0.
PartitionerInfo::PartitionerInfo()
    : rootPath_(u"0"), fileSystemType_(kFileSystemUnknown), diskIndex_(-1) {}

void PartitionerInfo::SetRootPath(const base::string16& rootPath) { rootPath_ = rootPath; }

base::string16 FolderShownOnVolume(const PartitionerInfo* volume, const base::string16& folder) {
  return volume ? volume->GetRootPath() + folder : folder;
}
void PartitionerInfo::SetName(const base::string16& name) { name_ = name; }
void PartitionerInfo::SetTotalSizeText(const base::string16& text) { totalSizeText_ = text; }
void PartitionerInfo::SetFreeSizeText(const base::string16& text) { freeSizeText_ = text; }

PartitionerManager* PartitionerManager::GetInstance() {
  uintptr_t slot = g_instance.load(std::memory_order_acquire);
  if (slot > kUnderConstruction) return reinterpret_cast<PartitionerManager*>(slot);
  uintptr_t expected = 0;
  // Only the thread that changes 0 to 1 constructs the manager; a loser falls through to the wait
  // below. A separate load and store would let two threads each build one.
  if (g_instance.compare_exchange_strong(expected, kUnderConstruction,
                                         std::memory_order_acq_rel)) {
    auto* manager = new PartitionerManager();
    // The release store pairs with the acquire loads, so a thread that sees the pointer also sees
    // the finished object.
    g_instance.store(reinterpret_cast<uintptr_t>(manager), std::memory_order_release);
    base::AtExitManager::RegisterCallback(&DeleteManager, nullptr);
    return manager;
  }
  // Another thread is making it: wait until its pointer is stored.
  while ((slot = g_instance.load(std::memory_order_acquire)) == kUnderConstruction)
    std::this_thread::yield();
  return reinterpret_cast<PartitionerManager*>(slot);
}

void PartitionerManager::AddPartition(PartitionerInfo* info) {
  DCHECK(info);
  partitions_.push_back(info);
}

PartitionerInfo* PartitionerManager::FindPartition(int32_t diskIndex,
                                                   const base::string16& root) const {
  for (PartitionerInfo* info : partitions_) {
    if (info && info->diskIndex_ == diskIndex && info->rootPath_ == root) return info;
  }
  return nullptr;
}

void PartitionerManager::GetDiskPartitions(int32_t diskIndex,
                                           std::vector<PartitionerInfo*>& out) const {
  for (PartitionerInfo* info : partitions_) {
    if (info && info->diskIndex_ == diskIndex) out.push_back(info);
  }
}

// Gives the first record of disk 0, not the head of the list: with records for disks 1, 0, 0 it
// returns the second.
PartitionerInfo* PartitionerManager::GetFirstDiskPartition() const {
  for (PartitionerInfo* info : partitions_) {
    if (info && info->diskIndex_ == 0) return info;
  }
  return nullptr;
}

void BuildVolumeList(DiskAtaSmart* diskAtaSmart, PartitionerManager* manager) {
  if (!diskAtaSmart || !manager) return;
  try {
    int32_t changed = 0;
    diskAtaSmart->Init(&changed);
    const std::vector<DiskSmartInfo>& disks = diskAtaSmart->vars;
    for (size_t i = 0; i < disks.size(); ++i) {
      // Bit j stands for the letter 'A' + j: a mask of 0xC has bits 2 and 3 set and gives "C:" and
      // "D:".
      const uint32_t mask = disks[i].DriveLetterMap;
      for (int j = 0; j < 26; ++j) {
        if (!(mask & (1u << j))) continue;
        const base::string16 name = base::string16(1, static_cast<char16_t>(u'A' + j)) + u":";
        auto* info = new PartitionerInfo();
        info->SetName(name);
        // The type query on the next line reads the root back, so the root has to be set first.
        info->SetRootPath(name + u"\\");
        info->SetFileSystemType(GetVolumeFileSystemType(info->GetRootPath()));
        info->SetDiskIndex(static_cast<int32_t>(i));
        manager->AddPartition(info);
      }
    }
  } catch (...) {
    // The records added so far stay.
  }
}

int32_t GetVolumeFileSystemType(const base::string16& rootPath) {
  std::array<char16_t, 260> name{};
  if (!plat::GetVolumeInformation(rootPath, nullptr, 0, nullptr, nullptr, nullptr, name.data(),
                                  static_cast<uint32_t>(name.size())))
    return kFileSystemUnknown;
  // Guarantees a terminator for the string constructor below, which reads up to the first zero.
  name.back() = 0;
  const base::string16 fs(name.data());
  if (fs == u"NTFS") return kFileSystemNtfs;
  if (fs == u"FAT32") return kFileSystemFat;
  if (fs == u"exFAT") return kFileSystemExFat;
  if (fs == u"FAT") return kFileSystemFat;
  return kFileSystemUnknown;
}

int32_t IsSystemDriveRoot(const base::string16& rootPath) {
  try {
    std::array<char16_t, 260> folder{};
    const uint32_t length =
        plat::GetSystemDirectory(folder.data(), static_cast<uint32_t>(folder.size()));
    // A result of 0 is a failure; one at or above the buffer size is the length needed, with no
    // usable path in the buffer.
    if (length == 0 || length >= folder.size()) return 0;
    const base::string16 path(folder.data(), length);
    const size_t slash = path.find(u'\\');
    if (slash == base::string16::npos) return 0;
    const base::string16 drive = path.substr(0, slash + 1);
    // For "C:\Windows\System32" the slash is at 2 and drive is "C:\", so "c:\" matches while "C:"
    // without the backslash fails here on length.
    if (drive.size() != rootPath.size()) return 0;
    for (size_t i = 0; i < drive.size(); ++i)
      if (AsciiLower(drive[i]) != AsciiLower(rootPath[i])) return 0;
    return 1;
  } catch (...) {
    return 0;
  }
}
