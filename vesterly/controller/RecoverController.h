#ifndef VESTERLY_CONTROLLER_RECOVERCONTROLLER_H_
#define VESTERLY_CONTROLLER_RECOVERCONTROLLER_H_

#include <functional>
#include <memory>
#include <vector>

#include "controller/AbstractRecoverController.h"

class PhysicalDiskInfo;
class RestoreController;
class ScanController;

namespace base {
class SingleThreadTaskRunner;
}

// Drives the engine for the user interface and reports back to it. Owns the
// disk controller, the disk-information object and the scan and restore
// controllers. Every operation runs on the UI thread except GetScanParams and
// GetScanPartitions (the scan thread reads them once at its start) and
// PostToUi (any thread).
class RecoverController : public AbstractRecoverController {
 public:
  RecoverController();
  // The scan and restore controllers stop and join their threads before the
  // rest of this object goes; calls still queued on the UI loop are dropped.
  ~RecoverController() override;

  // Builds the disk controller, the scan and restore controllers, the
  // disk-information object, this run's scan cache name and the volume list.
  int Init() override;
  void Uninit() override;

  // Makes the scan and restore controllers only: no disk enumeration, no
  // cache name, no volume list (tools and tests that bring their own volumes).
  void InitEngine();

  DiskController* GetDiskController() override { return diskController_.get(); }
  DiskAtaSmart* GetDiskAtaSmart() override { return diskAtaSmart_.get(); }
  bool HasRemovableDrives() override;
  // Also lists the drives anew (one record each).
  std::vector<base::string16> GetRemovableDriveRoots() override;
  bool StartScan(std::vector<PartitionerInfo*> volumes, ScanParams* params) override;
  void StopScan() override;
  void AbandonScan() override;
  bool IsBusy() override;
  bool IsScanning() override;
  void StopWorkers() override;
  void PauseScan() override;
  void ResumeScan() override;
  ScanParams* GetScanParams() override;
  std::vector<PartitionerInfo*> GetScanPartitions() override;
  int StartRestore(std::vector<RecoverFileInfo*> files) override;
  int RestoreAll() override;
  int PauseRestore() override;
  int StopRestore() override;

  void OnScanStarted() override;
  // Completes the record, filters it by the scan request, hands it to the
  // store and shows it. A record that does not pass is deleted.
  void OnFileFound(PartitionerInfo* volume, RecoverFileInfo* file) override;
  void OnScanEvent(int32_t first, int32_t second) override;
  void OnVolumeScanFailed(PartitionerInfo* volume) override;
  void OnCacheSpaceShort() override;
  void OnScanFinished() override;
  void OnScanStopped() override;
  void OnScanProgress(double percent, int remainingSeconds) override;
  void OnRestoreStarted() override;
  void OnRestoreFileBegin() override;
  void OnRestoreProgress(const base::string16& name, uint64_t total,
                         uint64_t done) override;
  void OnFileRestored(const base::string16& name, int32_t result) override;
  void OnFileRestoreFailed(const base::string16& name, ContentError why) override;
  void OnRestoreFinished() override;
  void SetScanObserver(ui::VesterlyBaseWindow* observer) override;
  void SetRestoreObserver(ui::VesterlyBaseWindow* observer) override;
  // Hands an imported record as it is to the store (no completion, no
  // filter) and shows it; without a volume it is deleted.
  void AddFoundFile(PartitionerInfo* volume, RecoverFileInfo* file) override;

  // The category and scope tests of the current scan request.
  bool MatchesFileType(const RecoverFileInfo* file);
  bool MatchesScope(const RecoverFileInfo* file);

  // Builds the disk list and the volume list (PartitionerManager).
  void BuildVolumeList();

  ScanController* GetScanController() { return scanController_.get(); }
  RestoreController* GetRestoreController() { return resotreController_.get(); }

  // The UI loop that the workers post to. When none was set, the loop of
  // the thread that starts a scan or a restore is taken.
  void SetUiTaskRunner(std::shared_ptr<base::SingleThreadTaskRunner> runner);
  // Runs |call| on the UI thread with this controller; dropped when the loop
  // has ended or this controller is gone by then. Any thread.
  void PostToUi(std::function<void(RecoverController*)> call);

 private:
  void TakeCurrentUiLoop();

  std::unique_ptr<DiskController> diskController_;
  std::unique_ptr<ScanController> scanController_;
  std::unique_ptr<RestoreController> resotreController_;
  std::unique_ptr<DiskAtaSmart> diskAtaSmart_;
  ScanParams* scanParams_ = nullptr;
  std::vector<PhysicalDiskInfo> removableDrives_;
  std::vector<PartitionerInfo*> scanPartitions_;
  ui::VesterlyBaseWindow* scanObserver_ = nullptr;
  ui::VesterlyBaseWindow* restoreObserver_ = nullptr;

  std::shared_ptr<base::SingleThreadTaskRunner> uiRunner_;
  // Cleared when this object goes; posted calls test it on the UI thread.
  std::shared_ptr<RecoverController*> self_;
};

#endif  // VESTERLY_CONTROLLER_RECOVERCONTROLLER_H_
