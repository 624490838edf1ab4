/*
 * Checks the volume records, the manager that looks them up by disk and root path, its shared
 * instance, and the file system and system drive queries on a root path. The manager is handed
 * plain pointers, and the lookup test keeps the records in its own unique_ptrs. The last test
 * needs no manager: it writes boot sectors into a disk image and queries the simulated volumes on
 * it.
 */
#include <thread>
#include <vector>

#include "base/at_exit.h"
#include "disk_test_util.h"
#include "gtest/gtest.h"
#include "model/PartitionerManager.h"

namespace {

using disktest::SimMachine;

PartitionerInfo* Volume(const char16_t* root, int32_t disk) {
  auto* info = new PartitionerInfo();
  info->SetRootPath(root);
  info->SetName(base::string16(root).substr(0, 2));
  info->SetDiskIndex(disk);
  return info;
}

TEST(PartitionerManagerTest, RecordDefaults) {
  PartitionerInfo info;
  // An unset root path reads as the text 0, not as empty, so a test for emptiness does not find a
  // fresh record.
  EXPECT_EQ(info.GetRootPath(), u"0");
  EXPECT_EQ(info.GetFileSystemType(), -1);
  EXPECT_EQ(info.GetDiskIndex(), -1);
  EXPECT_TRUE(info.GetName().empty());
  EXPECT_TRUE(info.GetTotalSizeText().empty());
  EXPECT_TRUE(info.GetFreeSizeText().empty());
}

TEST(PartitionerManagerTest, Lookups) {
  PartitionerManager manager;
  std::vector<std::unique_ptr<PartitionerInfo>> owned;
  // D: exists on both disks, so a lookup by root path alone would be ambiguous.
  for (auto* v : {Volume(u"C:\\", 0), Volume(u"D:\\", 0), Volume(u"D:\\", 1), Volume(u"E:\\", 1)})
    owned.emplace_back(v);
  // A null is stored and counted, which makes the count 5 with four records. The lookups must step
  // over it, and the first partition is still C:.
  manager.AddPartition(nullptr);
  for (auto& v : owned) manager.AddPartition(v.get());
  EXPECT_EQ(manager.GetCount(), 5);

  EXPECT_EQ(manager.FindPartition(1, u"D:\\"), owned[2].get());
  EXPECT_EQ(manager.FindPartition(0, u"D:\\"), owned[1].get());
  EXPECT_EQ(manager.FindPartition(2, u"D:\\"), nullptr);
  // The match is exact: neither another letter case nor a missing backslash is forgiven.
  EXPECT_EQ(manager.FindPartition(0, u"c:\\"), nullptr);
  EXPECT_EQ(manager.FindPartition(0, u"C:"), nullptr);
  EXPECT_EQ(manager.GetFirstDiskPartition(), owned[0].get());

  std::vector<PartitionerInfo*> list;
  manager.GetDiskPartitions(1, list);
  // The second call appends to the list instead of replacing it, so a caller that wants a fresh
  // list must clear it first.
  manager.GetDiskPartitions(1, list);
  EXPECT_EQ(list, (std::vector<PartitionerInfo*>{owned[2].get(), owned[3].get(), owned[2].get(),
                                                  owned[3].get()}));
  PartitionerManager empty;
  EXPECT_EQ(empty.GetFirstDiskPartition(), nullptr);
  EXPECT_EQ(empty.FindPartition(0, u"C:\\"), nullptr);
}

TEST(PartitionerManagerTest, OneInstanceForConcurrentFirstCalls) {
  // Runs the at-exit callbacks registered with it when it leaves scope, so it has to outlive the
  // threads.
  base::ShadowingAtExitManager atExit;
  std::vector<PartitionerManager*> seen(8);
  std::vector<std::thread> threads;
  // Each thread writes its own slot, so no lock is needed; the joins come before the slots are
  // read.
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = PartitionerManager::GetInstance(); });
  for (auto& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (PartitionerManager* m : seen) EXPECT_EQ(m, seen[0]);
  EXPECT_EQ(PartitionerManager::GetInstance(), seen[0]);
}

TEST(PartitionerManagerTest, FileSystemTypesAndSystemDrive) {
  SimMachine sim;
  sim.Image("d0.img", 8 << 20);
  // FAT32 and FAT share type 3. G gets no boot sector and must give -1, the same answer as a
  // letter without a volume.
  struct Case {
    char letter;
    const char* fs;  // boot sector written, or null for none
    int32_t type;
  } const cases[] = {{'C', "NTFS", 5}, {'D', "FAT32", 3}, {'E', "FAT", 3},
                     {'F', "exFAT", 4}, {'G', nullptr, -1}};
  std::string description = "[machine]\nsystem_drive = C\n[drive 0]\nimage = d0.img\n";
  uint64_t offset = 0;
  for (const Case& c : cases) {
    if (c.fs) sim.WriteAt("d0.img", offset, disktest::BootSector(c.fs));
    description += std::string("[volume ") + c.letter + "]\nextent = 0 " + std::to_string(offset) +
                   " 1048576\n";
    offset += 1 << 20;
  }
  sim.Load(description);
  for (const Case& c : cases) {
    const base::string16 root = {static_cast<char16_t>(c.letter), u':', u'\\'};
    EXPECT_EQ(GetVolumeFileSystemType(root), c.type) << c.letter;
  }
  EXPECT_EQ(GetVolumeFileSystemType(u"Q:\\"), -1);
  EXPECT_EQ(IsSystemDriveRoot(u"C:\\"), 1);
  // Letter case is ignored here, unlike in FindPartition, but the trailing backslash is still
  // required.
  EXPECT_EQ(IsSystemDriveRoot(u"c:\\"), 1);
  EXPECT_EQ(IsSystemDriveRoot(u"D:\\"), 0);
  EXPECT_EQ(IsSystemDriveRoot(u"C:"), 0);
}

}  // namespace
