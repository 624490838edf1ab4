#ifndef VESTERLY_CONTROLLER_SCANCONTROLLER_H_
#define VESTERLY_CONTROLLER_SCANCONTROLLER_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "base/synchronization/lock.h"
#include "base/synchronization/waitable_event.h"
#include "base/threading/simple_thread.h"
#include "base/time/time.h"
#include "base/timer/timer.h"
#include "controller/Controller.h"
#include "controller/ScanProgressBlend.h"
#include "model/ScanProgressMeter.h"

class AbstractFileSystemModeler;
class FoundFilePacer;
class PartitionerInfo;
class RecoverController;
class RecoverFileInfo;

class AbstractScanController : public Controller {
 public:
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
};

// Runs one scan at a time on "scan thread": a reader per chosen volume, every
// event posted to the UI loop as a call of the owning RecoverController. The
// readers' found files go through a FoundFilePacer, shown kFileFoundWait
// apart while the readers read on; the percent and time left shown count the
// files still waiting (ScanProgressBlend), and a volume ends once its files
// have all been shown.
class ScanController : public AbstractScanController {
 public:
  // Pacing of the thread and of the found files shown (through
  // base::PlatformThread::Sleep).
  static constexpr base::TimeDelta kStartedWait = base::TimeDelta::FromSeconds(1);
  static constexpr base::TimeDelta kVolumeWait = base::TimeDelta::FromSeconds(1);
  static constexpr base::TimeDelta kFileFoundWait = base::TimeDelta::FromMilliseconds(5);
  // How often the running reader's time left is estimated anew and sent,
  // on the UI loop's clock.
  static constexpr base::TimeDelta kTimeLeftRefresh = base::TimeDelta::FromSeconds(1);

  // Makes the reader of one volume, opened; null skips the volume.
  using ModelerFactory =
      std::function<AbstractFileSystemModeler*(PartitionerInfo* volume, bool deep)>;

  explicit ScanController(RecoverController* owner);
  // Stops a running scan and joins its thread.
  ~ScanController() override;

  // Stops and joins the previous scan thread, clears the stop flag, opens
  // the pause gate and starts a new "scan thread". A pause asked for from
  // here on holds the scan's first reader at its first step. While the scan
  // runs, the UI loop is sent the time left at the rate measured so far at
  // least every kTimeLeftRefresh, also while the reader is stuck in a read.
  void Start() override;
  // Opens the pause gate, then sets the stop flag.
  void Stop() override;
  // Closes the pause gate: a reader that honours pause blocks at its next step.
  void Pause() override;
  // Opens the pause gate.
  void Resume() override;

  // The clock the shown progress runs on (empty: the steady clock); set
  // between scans.
  void SetProgressClock(ScanProgressBlend::Clock clock);

  // Replaces the reader factory. The default makes the deep-scan reader in
  // deep mode and the file-system reader of the volume's type otherwise.
  void SetModelerFactory(ModelerFactory factory);

  // Blocks until the current scan thread has ended. No stop is requested, but
  // a paused scan is resumed so that it can end.
  void WaitForThread();
  // Stops the current scan thread, if one runs, and joins it: the stop flag
  // is set and the pause gate opened first, so that the join waits for one
  // step of the reader at most.
  void StopAndWait();
  // True from the start of a scan thread until it has posted its end.
  bool IsRunning() const { return running_.load(); }
  // UI thread: events of the current scan that have not run yet, and all it
  // posts later, are dropped (their records freed). The next Start begins a
  // new generation whose events count again.
  void DiscardEvents() { ++generation_; }
  // Whether a posted event of scan |generation| may still run (UI thread).
  bool IsCurrent(uint64_t generation) const { return generation == generation_.load(); }

  // The calls posted to the UI loop; each does nothing without a controller.
  static void NotifyScanStarted(RecoverController* controller);
  static void NotifyFileFound(RecoverController* controller, PartitionerInfo* volume,
                              RecoverFileInfo* file);
  static void NotifyScanProgress(RecoverController* controller, double percent,
                                 int remainingSeconds);
  static void NotifyVolumeFailed(RecoverController* controller, PartitionerInfo* volume);
  static void NotifyCacheSpaceShort(RecoverController* controller);
  static void NotifyScanFinished(RecoverController* controller);
  static void NotifyScanStopped(RecoverController* controller);
  static void NotifyScanEvent(RecoverController* controller, int32_t first, int32_t second);

  class ScanThreadRunner : public base::DelegateSimpleThread::Delegate {
   public:
    explicit ScanThreadRunner(ScanController* controller) : controller_(controller) {}
    ~ScanThreadRunner() override = default;
    void Run() override;

   private:
    ScanController* controller_;
  };

 private:
  void RunScan();
  // False when the volume could not be read: its reader could not be made
  // or could not open it, or its walk failed or threw.
  bool ScanVolume(PartitionerInfo* volume, bool deep, uint64_t generation);
  // Closes the gate again when a pause is pending (a reader reopens the gate
  // right after passing it, which could swallow a pause made in between).
  void KeepPauseGate();
  void OpenGate();
  // Posts |call| to the UI loop; it runs only while |generation| is current.
  void PostEvent(uint64_t generation, std::function<void(RecoverController*)> call);
  // UI thread, every kTimeLeftRefresh: posts the running reader's percent
  // with the time left estimated now.
  void RefreshTimeLeft();
  // Posts what the page is to show now, unless it shows it already.
  void SendProgress(uint64_t generation);

  RecoverController* owner_;
  std::atomic<uint32_t> stopFlag_{0};
  std::atomic<bool> running_{false};
  std::atomic<uint64_t> generation_{0};
  uint64_t runGeneration_ = 0;  // the generation of the thread being started
  base::WaitableEvent pauseEvent_;
  std::unique_ptr<ScanThreadRunner> runner_;
  std::unique_ptr<base::DelegateSimpleThread> thread_;

  // The progress of the reader that runs now, and the UI thread's timer
  // that reads it.
  ScanProgressBoard progressBoard_;
  base::RepeatingTimer timeLeftTimer_;
  std::unique_ptr<ScanProgressBlend> blend_;
  // Held over a blend's reading and its post, so that posts keep its order.
  std::mutex sendLock_;
  // The running scan's pacer (the scan thread's).
  FoundFilePacer* pacer_ = nullptr;

  base::Lock gateLock_;
  bool pauseRequested_ = false;  // guarded by gateLock_
  ModelerFactory factory_;
};

#endif  // VESTERLY_CONTROLLER_SCANCONTROLLER_H_
