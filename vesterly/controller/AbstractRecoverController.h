#ifndef VESTERLY_CONTROLLER_ABSTRACTRECOVERCONTROLLER_H_
#define VESTERLY_CONTROLLER_ABSTRACTRECOVERCONTROLLER_H_

#include <cstdint>
#include <vector>

#include "base/strings/string16.h"
#include "controller/Controller.h"
#include "model/ContentError.h"

class DiskAtaSmart;
class DiskController;
class PartitionerInfo;
class RecoverFileInfo;
struct ScanParams;

namespace ui {
class VesterlyBaseWindow;
}

// What the user interface holds of the recovery engine.
class AbstractRecoverController : public Controller {
 public:
  virtual DiskController* GetDiskController() = 0;
  virtual DiskAtaSmart* GetDiskAtaSmart() = 0;
  virtual bool HasRemovableDrives() = 0;
  // The roots of the volumes on removable drives as they are now.
  virtual std::vector<base::string16> GetRemovableDriveRoots() = 0;
  virtual bool StartScan(std::vector<PartitionerInfo*> volumes, ScanParams* params) = 0;
  virtual void StopScan() = 0;
  // Stops the scan; none of its events reaches the windows any more.
  virtual void AbandonScan() = 0;
  // True while a scan or a restore thread runs.
  virtual bool IsBusy() = 0;
  // True while a scan thread runs.
  virtual bool IsScanning() = 0;
  // Stops the scan and the restores and joins their threads.
  virtual void StopWorkers() = 0;
  virtual void PauseScan() = 0;
  virtual void ResumeScan() = 0;
  virtual ScanParams* GetScanParams() = 0;
  virtual std::vector<PartitionerInfo*> GetScanPartitions() = 0;
  // 0 when the restore has begun (its events follow), -1 when it could not.
  virtual int StartRestore(std::vector<RecoverFileInfo*> files) = 0;
  virtual int RestoreAll() = 0;
  virtual int PauseRestore() = 0;
  virtual int StopRestore() = 0;
  virtual void OnScanStarted() = 0;
  virtual void OnFileFound(PartitionerInfo* volume, RecoverFileInfo* file) = 0;
  virtual void OnScanEvent(int32_t first, int32_t second) = 0;
  virtual void OnVolumeScanFailed(PartitionerInfo* volume) = 0;
  virtual void OnCacheSpaceShort() = 0;
  virtual void OnScanFinished() = 0;
  virtual void OnScanStopped() = 0;
  virtual void OnScanProgress(double percent, int remainingSeconds) = 0;
  virtual void OnRestoreStarted() = 0;
  virtual void OnRestoreFileBegin() = 0;
  virtual void OnRestoreProgress(const base::string16& name, uint64_t total,
                                 uint64_t done) = 0;
  virtual void OnFileRestored(const base::string16& name, int32_t result) = 0;
  // Before OnFileRestored of a file that was not restored: why not.
  virtual void OnFileRestoreFailed(const base::string16& /*name*/, ContentError /*why*/) {}
  virtual void OnRestoreFinished() = 0;
  virtual void SetScanObserver(ui::VesterlyBaseWindow* observer) = 0;
  virtual void SetRestoreObserver(ui::VesterlyBaseWindow* observer) = 0;
  virtual void AddFoundFile(PartitionerInfo* volume, RecoverFileInfo* file) = 0;
};

#endif  // VESTERLY_CONTROLLER_ABSTRACTRECOVERCONTROLLER_H_
