#ifndef VESTERLY_MODEL_DISKLIB_DISKCONTROLLER_H_
#define VESTERLY_MODEL_DISKLIB_DISKCONTROLLER_H_

#include <cstdint>
#include <vector>

#include "base/strings/string16.h"
#include "controller/Controller.h"
#include "model/disklib/PhysicalDiskInfo.h"

class AbstractDiskController : public Controller {
 public:
  virtual std::vector<PhysicalDiskInfo>* GetDiskList() = 0;
  virtual base::string16 GetLastErrorText() const = 0;
  virtual base::string16 GetBusTypeName(uint32_t busType) const = 0;
  virtual bool GetRemovableDrives(std::vector<PhysicalDiskInfo>& drives) = 0;
};

// Lists the disk devices and answers whether removable drives exist.
class DiskController : public AbstractDiskController {
 public:
  DiskController() = default;

  // 0 when every device was read, 1 after the first failure (the records read
  // before it stay).
  int Init() override;
  std::vector<PhysicalDiskInfo>* GetDiskList() override { return &disks_; }
  base::string16 GetLastErrorText() const override { return lastErrorText_; }
  base::string16 GetBusTypeName(uint32_t busType) const override;
  // Appends one default record per removable drive letter; true when |drives|
  // is not empty afterwards.
  bool GetRemovableDrives(std::vector<PhysicalDiskInfo>& drives) override;
  // The roots ("E:\\") of the volumes on removable drives now, by letter.
  static std::vector<base::string16> RemovableDriveRoots();

 private:
  base::string16 lastErrorText_;
  std::vector<PhysicalDiskInfo> disks_;
};

#endif  // VESTERLY_MODEL_DISKLIB_DISKCONTROLLER_H_
