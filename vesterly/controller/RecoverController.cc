/*
 * Stands between the windows and the scan and restore engines. Calls from the windows are passed
 * down to ScanController and RestoreController, which get a pointer to this object, and the On...
 * methods pass events up to two observer windows. Found files are filtered on the way and handed
 * to ScanResultStore, which then owns them. Init has to run before scans or restores, as it
 * creates both engines. PostToUi queues calls on the UI loop, which is picked up when a scan or
 * restore is started.
 */
#include "controller/RecoverController.h"

#include <utility>

#include "base/logging.h"
#include "base/message_loop/message_loop.h"
#include "base/single_thread_task_runner.h"
#include "controller/RestoreController.h"
#include "controller/ScanController.h"
#include "dui/ScanParams.h"
#include "dui/VesterlyBaseWindow.h"
#include "model/FoundFileFilter.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"
#include "model/ScanResultStore.h"
#include "model/disklib/DiskAtaSmart.h"
#include "model/disklib/DiskController.h"

// self_ is a shared cell holding this pointer; queued calls share the cell, so they can see that
// the controller is gone.
RecoverController::RecoverController()
    : self_(std::make_shared<RecoverController*>(this)) {}

RecoverController::~RecoverController() {
  // Calls still queued on the UI loop find no controller and are dropped.
  *self_ = nullptr;
  // The worker threads are joined while the rest of this object still exists.
  scanController_.reset();
  resotreController_.reset();
}

int RecoverController::Init() {
  diskController_ = std::make_unique<DiskController>();
  // Engines that already exist are kept, so a repeated Init does not replace them.
  InitEngine();
  diskController_->Init();
  // Has to exist before BuildVolumeList, which passes it on.
  diskAtaSmart_ = std::make_unique<DiskAtaSmart>();
  RestoreFileUtil* cache = RestoreFileUtil::GetInstance();
  if (cache)
    cache->Init();
  BuildVolumeList();
  return 0;
}

void RecoverController::InitEngine() {
  if (!scanController_)
    scanController_ = std::make_unique<ScanController>(this);
  if (!resotreController_)
    resotreController_ = std::make_unique<RestoreController>(this);
}

void RecoverController::Uninit() {
  if (diskController_) {
    diskController_->Uninit();
    diskController_.reset();
  }
  if (scanController_) {
    scanController_->Uninit();
    scanController_.reset();
  }
  if (RestoreFileUtil* cache = RestoreFileUtil::GetInstance())
    cache->Release();
}

void RecoverController::BuildVolumeList() {
  // The leading :: below is needed: the member of the same name hides the free function.
  DCHECK(diskController_);
  ::BuildVolumeList(diskAtaSmart_.get(), PartitionerManager::GetInstance());
}

bool RecoverController::HasRemovableDrives() {
  return !GetRemovableDriveRoots().empty();
}

std::vector<base::string16> RecoverController::GetRemovableDriveRoots() {
  // The drives are asked for afresh on each call, and removableDrives_ is brought to the same
  // length. Without a disk controller (before Init or after Uninit) the list is empty, so
  // HasRemovableDrives is false.
  removableDrives_.clear();
  if (!diskController_)
    return {};
  std::vector<base::string16> roots = DiskController::RemovableDriveRoots();
  removableDrives_.resize(roots.size());
  return roots;
}

bool RecoverController::StartScan(std::vector<PartitionerInfo*> volumes, ScanParams* params) {
  // |params| and the volumes are kept as plain pointers and not copied, so they must stay valid
  // for as long as the scan, or a caller of GetScanParams or GetScanPartitions, uses them.
  if (volumes.empty() || !params)
    return false;
  TakeCurrentUiLoop();
  // The previous scan thread reads these: it is stopped and ends first.
  if (scanController_)
    scanController_->StopAndWait();
  scanPartitions_.clear();
  scanParams_ = params;
  scanPartitions_ = std::move(volumes);
  // Started last, when the parameters, the volumes and the UI loop are all in place for the new
  // scan.
  if (scanController_)
    scanController_->Start();
  return true;
}

void RecoverController::StopScan() {
  if (scanController_)
    scanController_->Stop();
}

void RecoverController::AbandonScan() {
  if (!scanController_)
    return;
  // Calls Stop and not StopAndWait, so do not count on the scan thread having ended on return; use
  // StopWorkers for that.
  scanController_->Stop();
  scanController_->DiscardEvents();
}

bool RecoverController::IsBusy() {
  return IsScanning() || (resotreController_ && resotreController_->IsRunning());
}

bool RecoverController::IsScanning() {
  return scanController_ && scanController_->IsRunning();
}

void RecoverController::StopWorkers() {
  if (scanController_)
    scanController_->StopAndWait();
  if (resotreController_) {
    // Stop comes before the wait, so that the wait is for a restore already told to end and not
    // for all its files.
    resotreController_->Stop();
    resotreController_->WaitForThread();
  }
}

void RecoverController::PauseScan() {
  if (scanController_)
    scanController_->Pause();
}

void RecoverController::ResumeScan() {
  if (scanController_)
    scanController_->Resume();
}

ScanParams* RecoverController::GetScanParams() {
  return scanParams_;
}

std::vector<PartitionerInfo*> RecoverController::GetScanPartitions() {
  // The vector is copied, but its entries are the same volume objects the scan uses.
  return scanPartitions_;
}

int RecoverController::StartRestore(std::vector<RecoverFileInfo*> files) {
  if (!resotreController_)
    return -1;
  // Taken before the start, so that a loop is known when the restore's first events come.
  TakeCurrentUiLoop();
  return resotreController_->Start(std::move(files)) ? 0 : -1;
}

int RecoverController::RestoreAll() {
  ScanResultStore* store = ScanResultStore::GetInstance();
  if (store && resotreController_) {
    TakeCurrentUiLoop();
    resotreController_->Start(store->GetAllFiles());
  }
  return -1;
}

int RecoverController::PauseRestore() {
  if (resotreController_)
    resotreController_->Pause();
  // Also 0 without a restore engine, as there is then nothing to pause; StopRestore does the same.
  return 0;
}

int RecoverController::StopRestore() {
  if (resotreController_)
    resotreController_->Stop();
  return 0;
}

void RecoverController::OnScanStarted() {
  if (scanObserver_)
    scanObserver_->OnScanStarted();
}

// Takes over |file|: on each path it is either deleted here or handed to the store, so the caller
// must not use it as its own afterwards.
void RecoverController::OnFileFound(PartitionerInfo* volume, RecoverFileInfo* file) {
  if (!file)
    return;
  // Comes before the filters, which therefore judge the completed record.
  CompleteFoundFile(volume, file);
  if (!scanParams_ || !MatchesScope(file) || !MatchesFileType(file)) {
    // Nothing refers to a dropped record.
    delete file;
    return;
  }
  // The store owns what it keeps; the observer shows it.
  ScanResultStore* store = ScanResultStore::GetInstance();
  if (!store || !volume) {
    delete file;
    return;
  }
  // The store adopts the record before the observer hears of it, so the window gets a pointer to a
  // file that already has its owner.
  store->AdoptFile(volume, file);
  if (scanObserver_)
    scanObserver_->OnFileFound(volume, file);
}

bool RecoverController::MatchesFileType(const RecoverFileInfo* file) {
  // False without parameters or a file, so a file found while no parameters are set is dropped.
  return scanParams_ && file && MatchesFileTypeOf(*scanParams_, *file);
}

bool RecoverController::MatchesScope(const RecoverFileInfo* file) {
  return scanParams_ && file && MatchesScopeOf(*scanParams_, *file);
}

void RecoverController::OnScanEvent(int32_t /*first*/, int32_t second) {
  // The window is told only the second value. Here as in the other events, an event without an
  // observer is lost and not kept for a later one.
  if (scanObserver_)
    scanObserver_->OnScanEvent(second);
}

void RecoverController::OnVolumeScanFailed(PartitionerInfo* volume) {
  if (scanObserver_)
    scanObserver_->OnVolumeScanFailed(volume);
}

void RecoverController::OnCacheSpaceShort() {
  if (scanObserver_)
    scanObserver_->OnCacheSpaceShort();
}

void RecoverController::OnScanFinished() {
  if (scanObserver_)
    scanObserver_->OnScanFinished();
}

void RecoverController::OnScanStopped() {
  if (scanObserver_)
    scanObserver_->OnScanStopped();
}

void RecoverController::OnScanProgress(double percent, int remainingSeconds) {
  if (scanObserver_)
    scanObserver_->OnScanProgress(percent, remainingSeconds);
}

void RecoverController::OnRestoreStarted() {
  // The main window shows the restore-progress window.
  if (scanObserver_)
    scanObserver_->OnRestoreStarted();
}

void RecoverController::OnRestoreFileBegin() {
  // From the first file on, restore events go to the restore observer; only the start goes to the
  // scan observer.
  if (restoreObserver_)
    restoreObserver_->OnRestoreFileBegin();
}

void RecoverController::OnRestoreProgress(const base::string16& name, uint64_t total,
                                          uint64_t done) {
  if (restoreObserver_)
    restoreObserver_->OnRestoreProgress(name, total, done);
}

void RecoverController::OnFileRestored(const base::string16& name, int32_t result) {
  if (restoreObserver_)
    restoreObserver_->OnFileRestored(name, result);
}

void RecoverController::OnFileRestoreFailed(const base::string16& name, ContentError why) {
  if (restoreObserver_)
    restoreObserver_->OnFileRestoreFailed(name, why);
}

void RecoverController::OnRestoreFinished() {
  if (restoreObserver_)
    restoreObserver_->OnRestoreFinished();
}

void RecoverController::SetScanObserver(ui::VesterlyBaseWindow* observer) {
  // The window is not owned. It must be taken out with null before it is destroyed, or the next
  // event would call a dead object; the same holds for the restore observer.
  scanObserver_ = observer;
}

void RecoverController::SetRestoreObserver(ui::VesterlyBaseWindow* observer) {
  restoreObserver_ = observer;
}

void RecoverController::AddFoundFile(PartitionerInfo* volume, RecoverFileInfo* file) {
  // Unlike OnFileFound, this neither completes the record nor applies the scope and type filters.
  // Ownership is the same: |file| goes to the store or is deleted.
  ScanResultStore* store = ScanResultStore::GetInstance();
  if (!file)
    return;
  if (!volume || !store) {
    delete file;
    return;
  }
  store->AdoptFile(volume, file);
  if (scanObserver_)
    scanObserver_->OnFileFound(volume, file);
}

void RecoverController::SetUiTaskRunner(std::shared_ptr<base::SingleThreadTaskRunner> runner) {
  // A runner set here wins over the current loop, since TakeCurrentUiLoop leaves an existing one
  // alone. Setting null lets the next start pick up the loop of its thread.
  uiRunner_ = std::move(runner);
}

void RecoverController::TakeCurrentUiLoop() {
  // The first loop found is kept, so later starts from another thread do not move the events
  // there. On a thread without a loop nothing is set.
  if (uiRunner_)
    return;
  if (base::MessageLoop* loop = base::MessageLoop::current())
    uiRunner_ = loop->task_runner();
}

void RecoverController::PostToUi(std::function<void(RecoverController*)> call) {
  // Without a runner the call is dropped, not run on the spot.
  if (!uiRunner_)
    return;
  std::shared_ptr<RecoverController*> self = self_;
  uiRunner_->PostTask(FROM_HERE, [self, call = std::move(call)]() {
    // Read when the call runs, not when it is queued: after the destructor the argument is null,
    // so |call| has to check it. The cell has no lock, so the controller must be destroyed on the
    // thread that runs these calls.
    call(*self);
  });
}
