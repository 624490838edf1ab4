/*
 * Tests bus names, the disk list and the removable drive list of DiskController on simulated
 * machines. Init must run before GetDiskList is read, while GetRemovableDrives is also called on a
 * controller without Init and fills a vector owned by the caller.
 */
#include <vector>

#include "disk_test_util.h"
#include "gtest/gtest.h"
#include "model/disklib/DiskController.h"

namespace {

using disktest::Narrow;
using disktest::SimMachine;

TEST(DiskControllerTest, BusTypeNames) {
  DiskController controller;
  // Number 9 shares the name of number 1, and numbers without a name, such as 0 and 17, fall back
  // to UNKNOWN.
  struct Case {
    uint32_t number;
    const char* name;
  } const cases[] = {{1, "SCSI"}, {2, "ATAPI"}, {3, "ATA"},   {4, "1394"},     {5, "SSA"},
                     {6, "FIBRE"}, {7, "USB"},  {8, "RAID"},  {9, "SCSI"},     {10, "SAS"},
                     {11, "SATA"}, {0, "UNKNOWN"}, {17, "UNKNOWN"}};
  for (const Case& c : cases) EXPECT_EQ(Narrow(controller.GetBusTypeName(c.number)), c.name);
}

TEST(DiskControllerTest, ListsDisksAndRemovableDrives) {
  SimMachine sim;
  // One cylinder is 255 x 63 x 512 = 8225280 bytes, so the expected size contains no partial
  // cylinder.
  sim.Image("d0.img", 16450560);  // two cylinders of 255 x 63 sectors
  sim.Image("d1.img", 1 << 20);
  sim.Image("d2.img", 1 << 20);
  // The first number of an extent is the drive, so C lies on the fixed disk and E and F on the
  // removable ones.
  sim.Load(
      "[machine]\n"
      "[drive 0]\nimage = d0.img\nbus = sata\nmodel = DISK ZERO\nserial = Z0\nfirmware = 2.0\n"
      "[drive 1]\nimage = d1.img\nbus = usb\nremovable = 1\nmodel = STICK\n"
      "[drive 2]\nimage = d2.img\nbus = usb\nremovable = 1\nmodel = CARD\n"
      "[volume C]\nextent = 0 0 1048576\n"
      "[volume E]\nextent = 1 0 1048576\n"
      "[volume F]\nextent = 2 0 1048576\n");
  DiskController controller;
  EXPECT_EQ(controller.Init(), 0);
  const std::vector<PhysicalDiskInfo>& disks = *controller.GetDiskList();
  ASSERT_EQ(disks.size(), 3u);
  EXPECT_EQ(disks[0].deviceNumber, 0u);
  EXPECT_EQ(disks[0].removableMedia, 0u);
  EXPECT_EQ(Narrow(disks[0].productId), "DISK ZERO");
  EXPECT_EQ(Narrow(disks[0].serialNumber), "Z0");
  EXPECT_EQ(Narrow(disks[0].productRevision), "2.0");
  EXPECT_EQ(Narrow(disks[0].busType), "SATA");
  EXPECT_EQ(disks[0].bytesPerSector, 512u);
  EXPECT_EQ(disks[0].size, 16450560u);
  EXPECT_EQ(disks[1].removableMedia, 1u);
  EXPECT_EQ(Narrow(disks[1].busType), "USB");
  EXPECT_TRUE(controller.GetLastErrorText().empty());

  EXPECT_EQ(DiskController::RemovableDriveRoots(), (std::vector<base::string16>{u"E:\\", u"F:\\"}));
  // GetRemovableDrives appends without clearing, so two calls on the same vector give 2 and then 4
  // entries. The entries carry device number 0 and no product id, although the drives are 1 and 2.
  std::vector<PhysicalDiskInfo> removable;
  EXPECT_TRUE(controller.GetRemovableDrives(removable));
  EXPECT_EQ(removable.size(), 2u);
  EXPECT_TRUE(controller.GetRemovableDrives(removable));
  EXPECT_EQ(removable.size(), 4u);
  EXPECT_EQ(removable[0].deviceNumber, 0u);
  EXPECT_TRUE(removable[0].productId.empty());
}

TEST(DiskControllerTest, NoRemovableDrive) {
  SimMachine sim;
  sim.Image("d0.img", 1 << 20);
  sim.Load("[machine]\n[drive 0]\nimage = d0.img\n[volume C]\nextent = 0 0 1048576\n");
  DiskController controller;
  std::vector<PhysicalDiskInfo> drives;
  EXPECT_FALSE(controller.GetRemovableDrives(drives));
  // The result tells whether the vector holds anything, not whether a drive was added: one
  // existing entry turns false into true.
  drives.emplace_back();
  EXPECT_TRUE(controller.GetRemovableDrives(drives));
  EXPECT_EQ(drives.size(), 1u);
}

}  // namespace
