#ifndef VESTERLY_CONTROLLER_RESTORECONTROLLER_H_
#define VESTERLY_CONTROLLER_RESTORECONTROLLER_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/files/file_path.h"
#include "base/strings/string16.h"
#include "base/synchronization/lock.h"
#include "base/synchronization/waitable_event.h"
#include "base/threading/simple_thread.h"
#include "base/time/time.h"
#include "controller/Controller.h"
#include "model/ContentError.h"

class AbstractFileSystemModeler;
class RecoverController;
class RecoverFileInfo;

class AbstractRestoreController : public Controller {
 public:
  // True when a restore of |files| has begun (its events will follow).
  virtual bool Start(std::vector<RecoverFileInfo*> files) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Stop() = 0;
};

// Writes found files into the restore folder, one after the other, on
// "restore thread", and posts every step to the UI loop as a call of the
// owning RecoverController. A file's name never chooses its path: it is
// reduced to one path component and never replaces anything (a numbered name
// is taken instead). An empty file is restored as an empty file; a folder
// record writes nothing and reports success (its files come on their own,
// into the same folder). Each file is
// written under a hidden temporary name in the restore folder and gets its
// name only when it is whole.
class RestoreController : public AbstractRestoreController {
 public:
  // Pacing of the thread (through base::PlatformThread::Sleep).
  static constexpr base::TimeDelta kBeforeFileWait = base::TimeDelta::FromMilliseconds(500);
  static constexpr base::TimeDelta kAfterFileWait = base::TimeDelta::FromSeconds(2);
  static constexpr base::TimeDelta kProgressStepWait = base::TimeDelta::FromMilliseconds(10);
  // The progress ramp of a written file: 101 reports, from none to all of its size.
  static constexpr uint32_t kProgressSteps = 100;
  // A record with this attribute is a folder: nothing is written for it.
  static constexpr uint32_t kFolderAttribute = 0x10;
  // Numbered names tried for one file before it counts as failed.
  static constexpr int kMaxNumberedNames = 10000;

  // A reader that is not bound to a volume (used for Extract only).
  using ModelerFactory = std::function<AbstractFileSystemModeler*()>;
  // The restore folder, read anew for each file on the restore thread.
  using FolderProvider = std::function<base::FilePath()>;
  // Told on the restore thread of each file's result before it is posted,
  // with the path written (empty when nothing was) or why nothing was.
  using ResultObserver = std::function<void(const RecoverFileInfo* file, int32_t result,
                                            const base::FilePath& written, ContentError why)>;

  explicit RestoreController(RecoverController* owner);
  // Stops the running restores (each ends after its current file) and joins
  // the restore thread, which has joined the ones before it.
  ~RestoreController() override;

  // Takes a copy of |files| and starts a new "restore thread"; the records
  // of the found-file store stay alive until it ends. A restore that
  // still runs is not waited for here: the new thread waits for it first, so
  // restores run one after the other. False, with nothing posted, for an
  // empty list or when the thread could not be started.
  bool Start(std::vector<RecoverFileInfo*> files) override;
  // Does nothing.
  void Pause() override;
  // Opens the run gate.
  void Resume() override;
  // The running restores end before their next file; their pacing waits end
  // at once (the file being written is finished and reported).
  void Stop() override;

  // A copy of the list of the latest Start.
  std::vector<RecoverFileInfo*> GetFiles();

  void SetModelerFactory(ModelerFactory factory);
  void SetFolderProvider(FolderProvider provider);
  // Set before a restore starts.
  void SetResultObserver(ResultObserver observer);

  // Blocks until the latest restore thread (and those before it) have ended.
  void WaitForThread();
  // True while a restore thread has not ended.
  bool IsRunning() const { return active_.load() > 0; }

  // |name| as one safe path component: separators, NUL and the other control
  // characters (0x01-0x1F, 0x7F) become '_', "."
  // and ".." become "_" and "__", and the UTF-8 form is cut (at a character
  // boundary, keeping the extension when it can) to leave room for a number.
  // Empty for an empty name.
  static std::string SafeFileName(const base::string16& name);
  // "stem.ext" numbered |n|: "stem (n).ext"; n 0 gives |safeName| itself.
  static std::string NumberedName(const std::string& safeName, int n);

  // The calls posted to the UI loop; each does nothing without a controller.
  static void NotifyRestoreStarted(RecoverController* controller);
  static void NotifyRestoreFileBegin(RecoverController* controller);
  static void NotifyRestoreProgress(RecoverController* controller, const base::string16& name,
                                    uint64_t total, uint64_t done);
  static void NotifyFileRestored(RecoverController* controller, const base::string16& name,
                                 int32_t result);
  static void NotifyFileRestoreFailed(RecoverController* controller, const base::string16& name,
                                      ContentError why);
  static void NotifyRestoreFinished(RecoverController* controller);

  class RestoreThreadRunner : public base::DelegateSimpleThread::Delegate {
   public:
    RestoreThreadRunner(RestoreController* controller, std::vector<RecoverFileInfo*> files,
                        std::shared_ptr<const void> records, uint64_t generation,
                        std::unique_ptr<RestoreThreadRunner> previousRunner,
                        std::unique_ptr<base::DelegateSimpleThread> previousThread);
    ~RestoreThreadRunner() override;
    void Run() override;

   private:
    friend class RestoreController;
    RestoreController* controller_;
    std::vector<RecoverFileInfo*> files_;
    // Keeps the found-file store's records alive until the restore ends.
    std::shared_ptr<const void> records_;
    uint64_t generation_;
    std::unique_ptr<RestoreThreadRunner> previousRunner_;
    std::unique_ptr<base::DelegateSimpleThread> previousThread_;
  };

 private:
  void RunRestore(const std::vector<RecoverFileInfo*>& files, uint64_t generation);
  void RestoreOne(RecoverFileInfo* file);
  // Tells the observer, then posts the result (after why, for a failure).
  void ReportResult(const RecoverFileInfo* file, int32_t result, const base::FilePath& written,
                    ContentError why);
  // Extracts |file| (an empty one is created) into |folder| under a free
  // name, set in |written|. 0 written, -1 failed (nothing is left behind
  // then; why in |why|).
  int WriteFile(AbstractFileSystemModeler* modeler, RecoverFileInfo* file,
                const base::FilePath& folder, base::FilePath* written, ContentError* why);
  bool IsStopped(uint64_t generation) const;
  // A pacing wait that a stop ends early.
  void PaceWait(base::TimeDelta duration);
  base::FilePath GetRestoreFolder();

  base::Lock filesLock_;
  std::vector<RecoverFileInfo*> files_;  // guarded by filesLock_
  RecoverController* owner_;
  base::WaitableEvent runEvent_;
  // Restores started up to this generation are asked to stop.
  std::atomic<uint64_t> stoppedUpTo_{0};
  // Signalled by Stop; reset by a restore that begins unstopped (restores
  // run one at a time). stopLock_ orders the two.
  base::Lock stopLock_;
  base::WaitableEvent stopEvent_;
  uint64_t generation_ = 0;
  std::atomic<int> active_{0};  // restore threads started and not ended
  std::unique_ptr<RestoreThreadRunner> runner_;
  std::unique_ptr<base::DelegateSimpleThread> thread_;

  ModelerFactory factory_;
  FolderProvider folderProvider_;
  ResultObserver resultObserver_;
};

#endif  // VESTERLY_CONTROLLER_RESTORECONTROLLER_H_
