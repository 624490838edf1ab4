/*
 * Checks how a drive name is traced to its PCIe function and how that function's link files become
 * numbers. FakeSysfs builds a small tree in a temporary folder, and the functions under test take
 * its root as a parameter, so the host's own hardware plays no part. A controller id found by
 * GetNvmeControllerDeviceId goes on to ReadPcieLinkProperties, and both give an empty result
 * rather than an error for what they don't accept. The other tests pass ids, altered files and
 * speed texts directly.
 */
#include "platform/storage/pcie_link.h"

#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "storage_test_util.h"

namespace plat {
namespace {

namespace fs = std::filesystem;
using storage_test::TempDir;
using storage_test::WriteText;

// The last two parts are the root port 1d.0 and, behind it, the drive's own function 3d:00.0. Both
// get link files in the fake tree.
constexpr char kNvmeFunction[] = "devices/pci0000:00/0000:00:1d.0/0000:3d:00.0";
constexpr char kHostFunction[] = "devices/pci0000:00/0000:00:14.0";
constexpr char kVirtioFunction[] = "devices/pci0000:00/0000:00:02.0";

// A small sysfs tree: an NVMe drive on a PCIe function behind a root port, a
// USB disk under the USB host controller, a virtio disk whose function
// reports no current link, and a disk whose device link leads out of the tree.
class FakeSysfs {
 public:
  FakeSysfs() {
    Dir("bus/pci");
    Dir("bus/usb");
    Dir("class/nvme");
    Dir("class/scsi");
    // The root port is given a faster link than the drive. Code that took its files by mistake
    // would report generation 4 instead of 3, and a current width of 4 instead of 2.
    Pci("devices/pci0000:00/0000:00:1d.0", "16.0 GT/s PCIe", "4", "16.0 GT/s PCIe", "4");
    Pci(kNvmeFunction, "8.0 GT/s PCIe", "4", "8.0 GT/s PCIe", "2");
    Device(std::string(kNvmeFunction) + "/nvme/nvme0", "class/nvme");
    // The device link is relative and resolved from the block folder: from nvme0/nvme0n1, two
    // steps up lead to the nvme folder, and nvme0 below it is the controller.
    Block("nvme0n1", std::string(kNvmeFunction) + "/nvme/nvme0/nvme0n1", "../../nvme0");

    Pci(kHostFunction, "2.5 GT/s PCIe", "1", "2.5 GT/s PCIe", "1");
    const std::string usb = std::string(kHostFunction) + "/usb2/2-1";
    Device(usb, "bus/usb");
    const std::string scsi = usb + "/2-1:1.0/host6/target6:0:0/6:0:0:0";
    Device(scsi, "class/scsi");
    // Three steps up from block/sdb reach the target folder, from which the link goes down again
    // to 6:0:0:0.
    Block("sdb", scsi + "/block/sdb", "../../../6:0:0:0");

    // The empty strings keep Pci from creating the two current_link files, so they are missing
    // rather than empty.
    Pci(kVirtioFunction, "2.5 GT/s PCIe", "1", "", "");
    Device(std::string(kVirtioFunction) + "/virtio1", "class/scsi");
    Block("vda", std::string(kVirtioFunction) + "/virtio1/block/vda", "../../../virtio1");

    // A PCI function outside the tree's devices folder.
    fs::create_directories(outside_.path() + "/evil");
    // With a PCI subsystem link and valid link files, this folder looks like a real function. Only
    // its place outside the devices folder tells it apart.
    fs::create_directory_symlink(Root() + "/bus/pci", outside_.path() + "/evil/subsystem");
    WriteText(outside_.path() + "/evil/max_link_speed", "8.0 GT/s PCIe");
    WriteText(outside_.path() + "/evil/max_link_width", "16");
    Dir("devices/virtual/block/sdx");
    fs::create_directory_symlink(Root() + "/devices/virtual/block/sdx", Root() + "/block/sdx");
    fs::create_directory_symlink(outside_.path() + "/evil",
                                 Root() + "/devices/virtual/block/sdx/device");
  }

  std::string Root() const { return root_.path(); }
  // Ids are compared as strings, so links in the temporary folder's own path have to be resolved
  // too. The path must exist, as canonical throws otherwise.
  std::string Path(const std::string& relative) const {
    return fs::canonical(Root() + "/" + relative).string();
  }
  std::string Outside() const { return outside_.path() + "/evil"; }

 private:
  void Dir(const std::string& relative) { fs::create_directories(Root() + "/" + relative); }

  // A device folder whose subsystem link names |subsystem|.
  void Device(const std::string& relative, const std::string& subsystem) {
    Dir(relative);
    fs::create_directory_symlink(Root() + "/" + subsystem, Root() + "/" + relative + "/subsystem");
  }

  void Pci(const std::string& relative, const std::string& maxSpeed, const std::string& maxWidth,
           const std::string& speed, const std::string& width) {
    Device(relative, "bus/pci");
    const std::string dir = Root() + "/" + relative + "/";
    WriteText(dir + "max_link_speed", maxSpeed + "\n");
    WriteText(dir + "max_link_width", maxWidth + "\n");
    if (!speed.empty()) WriteText(dir + "current_link_speed", speed + "\n");
    if (!width.empty()) WriteText(dir + "current_link_width", width + "\n");
  }

  // /sys/block/<name> and the block folder's device link.
  void Block(const std::string& name, const std::string& relative, const std::string& device) {
    Dir(relative);
    Dir("block");
    fs::create_directory_symlink(Root() + "/" + relative, Root() + "/block/" + name);
    fs::create_directory_symlink(device, Root() + "/" + relative + "/device");
  }

  TempDir root_;
  TempDir outside_;
};

// The order matters for the brace lists below: {3, 4, 3, 2} is a maximum of generation 3 at width
// 4 and a current link of generation 3 at width 2.
struct Link {
  uint32_t maxSpeed, maxWidth, speed, width;
};

void ExpectLink(const PcieLinkInfo& got, const Link& want) {
  EXPECT_EQ(got.maxSpeed, want.maxSpeed);
  EXPECT_EQ(got.maxWidth, want.maxWidth);
  EXPECT_EQ(got.currentSpeed, want.speed);
  EXPECT_EQ(got.currentWidth, want.width);
}

// Follows both steps for each drive, so a drive without a controller must also give four zeros
// when its empty id is passed on. The name ../block/nvme0n1 would reach a real entry if it were
// simply joined to the path, yet it is expected to find nothing.
TEST(PcieLinkTest, ControllerOfEachDrive) {
  FakeSysfs sys;
  struct Case {
    const char* drive;
    std::string controller;
    Link link;
  } const cases[] = {
      {"nvme0n1", sys.Path(kNvmeFunction), {3, 4, 3, 2}},
      // A missing file gives 0 for its value.
      {"vda", sys.Path(kVirtioFunction), {1, 1, 0, 0}},
      // The PCI function above a USB device is the USB host's: no link.
      {"sdb", "", {0, 0, 0, 0}},
      // A device link that leaves the devices folder is not followed.
      {"sdx", "", {0, 0, 0, 0}},
      {"nvme9n1", "", {0, 0, 0, 0}},
      {"../block/nvme0n1", "", {0, 0, 0, 0}},
      {"", "", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drive);
    const std::string id = GetNvmeControllerDeviceId(sys.Root(), c.drive);
    EXPECT_EQ(id, c.controller);
    ExpectLink(ReadPcieLinkProperties(sys.Root(), id), c.link);
  }
}

// An id counts by where it leads and not by its spelling: nvme/../ comes back to the function and
// is accepted. The folder nvme/nvme0 lies within the tree but belongs to the nvme class, so it
// gives zeros, as do the devices folder itself and a link that leads outside.
TEST(PcieLinkTest, ControllerIdsAreChecked) {
  FakeSysfs sys;
  const std::string nvme = std::string(kNvmeFunction);
  struct Case {
    std::string id;
    Link link;
  } const cases[] = {
      {sys.Root() + "/" + nvme, {3, 4, 3, 2}},
      {sys.Root() + "/" + nvme + "/nvme/../", {3, 4, 3, 2}},
      {sys.Root() + "/" + nvme + "/nvme/nvme0", {0, 0, 0, 0}},
      {sys.Outside(), {0, 0, 0, 0}},  // outside the devices folder
      {sys.Root() + "/devices/virtual/block/sdx/device", {0, 0, 0, 0}},
      {sys.Root() + "/devices", {0, 0, 0, 0}},
      {sys.Root() + "/nothing", {0, 0, 0, 0}},
      {"", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ExpectLink(ReadPcieLinkProperties(sys.Root(), c.id), c.link);
  }
}

TEST(PcieLinkTest, OddLinkFilesGiveZero) {
  FakeSysfs sys;
  const std::string dir = sys.Path(kNvmeFunction);
  // Each bad file must cost only its own value. The text x4 is not a plain number, and 255 is one
  // but still gives 0. The current speed is left as built, which explains the single 3 in the
  // expected result.
  WriteText(dir + "/max_link_speed", "Unknown\n");
  WriteText(dir + "/max_link_width", "x4\n");
  WriteText(dir + "/current_link_width", "255\n");
  ExpectLink(ReadPcieLinkProperties(sys.Root(), dir), {0, 0, 3, 0});
}

// The number is compared as a whole: 8 GT/s without decimals is still generation 3, while 25 GT/s
// must not pass for 2.5.
TEST(PcieLinkTest, GenerationOfSpeed) {
  const struct {
    const char* text;
    uint32_t generation;
  } cases[] = {
      {"2.5 GT/s PCIe", 1}, {"5.0 GT/s PCIe", 2},  {"8.0 GT/s PCIe", 3}, {"16.0 GT/s PCIe", 4},
      {"32.0 GT/s PCIe", 5}, {"64.0 GT/s PCIe", 6}, {"8 GT/s", 3},        {"Unknown", 0},
      {"", 0},               {"25 GT/s", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PcieGenerationOfSpeed(c.text), c.generation) << c.text;
}

}  // namespace
}  // namespace plat
