#include "controller/ScanController.h"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "base/logging.h"
#include "base/threading/platform_thread.h"
#include "controller/FoundFilePacer.h"
#include "controller/RecoverController.h"
#include "dui/ScanParams.h"
#include "model/AbstractFileSystemModeler.h"
#include "model/FileSystemModelerFactory.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"

namespace {

AbstractFileSystemModeler* MakeDefaultModeler(PartitionerInfo* volume, bool deep) {
  return deep ? CreateModeler(1, volume) : CreateFileSystemModeler(volume);
}

bool HasKnownFileSystem(const PartitionerInfo* volume) {
  const int32_t type = volume->GetFileSystemType();
  return type >= 1 && type <= kFileSystemNtfs;
}

}  // namespace

ScanController::ScanController(RecoverController* owner)
    : owner_(owner),
      pauseEvent_(base::WaitableEvent::ResetPolicy::AUTOMATIC,
                  base::WaitableEvent::InitialState::NOT_SIGNALED),
      factory_(&MakeDefaultModeler) {
  SetProgressClock(nullptr);
}

ScanController::~ScanController() {
  StopAndWait();
}

void ScanController::SetProgressClock(ScanProgressBlend::Clock clock) {
  blend_ = std::make_unique<ScanProgressBlend>(kFileFoundWait.InSecondsF(), std::move(clock));
}

void ScanController::SetModelerFactory(ModelerFactory factory) {
  factory_ = factory ? std::move(factory) : ModelerFactory(&MakeDefaultModeler);
}

void ScanController::Start() {
  // The previous thread uses the runner, the flag and the gate: it ends first.
  StopAndWait();
  stopFlag_.store(0);
  // A pause asked for before this scan belongs to none.
  OpenGate();
  runGeneration_ = ++generation_;
  // Nothing of the last scan is shown again.
  blend_->Begin();
  running_.store(true);
  runner_ = std::make_unique<ScanThreadRunner>(this);
  thread_ = std::make_unique<base::DelegateSimpleThread>(runner_.get(), "scan thread");
  if (!thread_->Start()) {
    LOG(ERROR) << "scan thread could not be started";
    running_.store(false);
    return;
  }
  timeLeftTimer_.Start(FROM_HERE, kTimeLeftRefresh, this, &ScanController::RefreshTimeLeft);
}

void ScanController::RefreshTimeLeft() {
  if (!running_.load()) {
    timeLeftTimer_.Stop();
    return;
  }
  // The reader's time left at its rate up to now; while files wait to be
  // shown, theirs too (nothing is sent when nothing changed).
  progressBoard_.Resend(
      [this](double percent, int remaining) { blend_->Reading(percent, remaining); });
  SendProgress(runGeneration_);
}

void ScanController::SendProgress(uint64_t generation) {
  std::lock_guard<std::mutex> hold(sendLock_);
  double percent = 0;
  int remaining = -1;
  if (!blend_->Next(&percent, &remaining))
    return;
  PostEvent(generation, [percent, remaining](RecoverController* controller) {
    NotifyScanProgress(controller, percent, remaining);
  });
}

void ScanController::Stop() {
  OpenGate();
  stopFlag_.store(1);
}

void ScanController::Pause() {
  base::AutoLock hold(gateLock_);
  pauseRequested_ = true;
  pauseEvent_.Reset();
  blend_->Hold();
}

void ScanController::Resume() {
  OpenGate();
}

void ScanController::OpenGate() {
  base::AutoLock hold(gateLock_);
  pauseRequested_ = false;
  pauseEvent_.Signal();
  blend_->Resume();
}

void ScanController::KeepPauseGate() {
  base::AutoLock hold(gateLock_);
  if (pauseRequested_)
    pauseEvent_.Reset();
}

void ScanController::WaitForThread() {
  if (!thread_)
    return;
  if (thread_->HasBeenStarted() && !thread_->HasBeenJoined()) {
    // A paused scan would never end: let it run on to its end.
    OpenGate();
    thread_->Join();
  }
}

void ScanController::StopAndWait() {
  if (!thread_ || !thread_->HasBeenStarted() || thread_->HasBeenJoined())
    return;
  Stop();
  thread_->Join();
}

void ScanController::ScanThreadRunner::Run() {
  controller_->RunScan();
  controller_->running_.store(false);
}

void ScanController::PostEvent(uint64_t generation,
                               std::function<void(RecoverController*)> call) {
  owner_->PostToUi([generation, call = std::move(call)](RecoverController* controller) {
    if (!controller || !controller->GetScanController() ||
        !controller->GetScanController()->IsCurrent(generation))
      return;
    call(controller);
  });
}

void ScanController::RunScan() {
  RecoverController* owner = owner_;
  const uint64_t generation = runGeneration_;
  ScanParams* params = owner->GetScanParams();
  std::vector<PartitionerInfo*> volumes = owner->GetScanPartitions();
  if (volumes.empty())
    return;
  const bool deep = params && params->mode == 1;
  // What the cache refused before this scan is none of its business.
  RestoreFileUtil* cache = RestoreFileUtil::GetInstance();
  cache->TakeSpaceShort();

  PostEvent(generation, &ScanController::NotifyScanStarted);
  base::PlatformThread::Sleep(kStartedWait);

  // The gate opens for the readers unless a pause was asked for since Start:
  // that pause holds the first reader at its first step.
  {
    base::AutoLock hold(gateLock_);
    pauseEvent_.Reset();
    if (!pauseRequested_)
      pauseEvent_.Signal();
  }

  {
    FoundFilePacer pacer(
        kFileFoundWait, &stopFlag_,
        [this, generation](PartitionerInfo* volume, std::unique_ptr<RecoverFileInfo> file) {
          // The record belongs to the posted call; it is freed with the call
          // when the call never runs.
          auto record = std::make_shared<std::unique_ptr<RecoverFileInfo>>(std::move(file));
          PostEvent(generation, [volume, record](RecoverController* controller) {
            NotifyFileFound(controller, volume, record->release());
          });
        },
        [this] {
          PassScanPauseGate(&pauseEvent_, nullptr, nullptr);
          KeepPauseGate();
        },
        [this](size_t waiting) { blend_->Waiting(waiting); },
        [this, generation] { SendProgress(generation); });
    pacer_ = &pacer;
    for (PartitionerInfo* volume : volumes) {
      if (stopFlag_.load())
        break;
      base::PlatformThread::Sleep(kVolumeWait);
      if (!volume)
        continue;
      if (!ScanVolume(volume, deep, generation)) {
        PostEvent(generation, [volume](RecoverController* controller) {
          NotifyVolumeFailed(controller, volume);
        });
      }
    }
    pacer_ = nullptr;
  }

  if (cache->TakeSpaceShort()) {
    LOG(WARNING) << "found contents not stored for lack of space under "
                 << cache->GetFilePath().DirName().value();
    PostEvent(generation, &ScanController::NotifyCacheSpaceShort);
  }
  if (stopFlag_.load())
    PostEvent(generation, &ScanController::NotifyScanStopped);
  else
    PostEvent(generation, &ScanController::NotifyScanFinished);
}

bool ScanController::ScanVolume(PartitionerInfo* volume, bool deep, uint64_t generation) {
  // A reader that could not be made leaves the volume unread.
  AbstractFileSystemModeler* modeler = nullptr;
  try {
    modeler = factory_(volume, deep);
  } catch (const std::exception& e) {
    LOG(ERROR) << "reader for a volume failed: " << e.what();
    return false;
  } catch (...) {
    LOG(ERROR) << "reader for a volume failed";
    return false;
  }
  // A volume of no known file system has no reader and is passed over; one
  // whose reader could not open it could not be read.
  if (!modeler)
    return deep || !HasKnownFileSystem(volume);

  FileFoundCallback onFile = [this, volume](RecoverFileInfo& file) {
    pacer_->Add(volume, std::unique_ptr<RecoverFileInfo>(&file));
    KeepPauseGate();
  };
  ScanProgressCallback onProgress = [this, generation](double percent, int remaining) {
    blend_->Reading(percent, remaining);
    SendProgress(generation);
    KeepPauseGate();
  };
  blend_->Begin();

  bool read = false;
  ScanProgressBoard::Scope progressOnBoard(&progressBoard_);
  try {
    read = modeler->Scan(volume, &stopFlag_, &pauseEvent_, onFile, onProgress) !=
           AbstractFileSystemModeler::kScanFailed;
  } catch (const std::exception& e) {
    // A cipher or reader failure ends this volume unread; the scan goes on.
    LOG(ERROR) << "scan of a volume failed: " << e.what();
  } catch (...) {
    LOG(ERROR) << "scan of a volume failed";
  }
  try {
    modeler->Close();
  } catch (const std::exception& e) {
    LOG(ERROR) << "closing a reader failed: " << e.what();
  } catch (...) {
    LOG(ERROR) << "closing a reader failed";
  }
  delete modeler;
  // The volume ends once its files have been shown: what its reader told
  // last stands then.
  blend_->ReaderEnded();
  pacer_->Drain();
  SendProgress(generation);
  return read;
}

// static
void ScanController::NotifyScanStarted(RecoverController* controller) {
  if (controller)
    controller->OnScanStarted();
}

// static
void ScanController::NotifyFileFound(RecoverController* controller, PartitionerInfo* volume,
                                     RecoverFileInfo* file) {
  if (controller)
    controller->OnFileFound(volume, file);
}

// static
void ScanController::NotifyScanProgress(RecoverController* controller, double percent,
                                        int remainingSeconds) {
  if (controller)
    controller->OnScanProgress(percent, remainingSeconds);
}

// static
void ScanController::NotifyVolumeFailed(RecoverController* controller, PartitionerInfo* volume) {
  if (controller)
    controller->OnVolumeScanFailed(volume);
}

// static
void ScanController::NotifyCacheSpaceShort(RecoverController* controller) {
  if (controller)
    controller->OnCacheSpaceShort();
}

// static
void ScanController::NotifyScanFinished(RecoverController* controller) {
  if (controller)
    controller->OnScanFinished();
}

// static
void ScanController::NotifyScanStopped(RecoverController* controller) {
  if (controller)
    controller->OnScanStopped();
}

// static
void ScanController::NotifyScanEvent(RecoverController* controller, int32_t first,
                                     int32_t second) {
  if (controller)
    controller->OnScanEvent(first, second);
}
