#include "controller/RestoreController.h"

#include <fcntl.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <string>
#include <utility>

#include "base/files/file_util.h"
#include "base/logging.h"
#include "base/strings/utf_string_conversions.h"
#include "base/threading/platform_thread.h"
#include "controller/RecoverController.h"
#include "controller/RestorePartFiles.h"
#include "model/AbstractFileSystemModeler.h"
#include "model/FileSystemModelerFactory.h"
#include "model/RecoverFileInfo.h"
#include "model/ScanResultStore.h"
#include "platform/special_folders.h"
#include "Profile/ProfileService.h"

namespace {

// Longest file name the file systems take, in bytes.
constexpr size_t kNameMax = 255;
// Room kept for " (10000)".
constexpr size_t kNumberRoom = 8;
// An extension longer than this is not kept apart when a name is cut.
constexpr size_t kMaxKeptExtension = 32;

AbstractFileSystemModeler* MakeDefaultModeler() {
  return CreateFileSystemModeler(nullptr);
}

base::FilePath DefaultRestoreFolder() {
  ProfileService* profile = ProfileService::GetInstance();
  return profile ? profile->GetRestoreCachePath() : base::FilePath();
}

// Cuts |text| to at most |max| bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& text, size_t max) {
  if (text.size() <= max)
    return text;
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return text.substr(0, end);
}

// Position of the extension's dot, or npos (a leading dot starts no extension).
size_t ExtensionDot(const std::string& name) {
  size_t dot = name.rfind('.');
  return (dot == std::string::npos || dot == 0) ? std::string::npos : dot;
}

// Whether anything, a dangling link included, has this name.
bool NameTaken(const base::FilePath& path) {
  struct stat info;
  return lstat(path.value().c_str(), &info) == 0;
}

// An empty file has nothing to read: it is created, new, and is whole.
int CreateEmptyFile(const base::FilePath& target, const ExtractProgressCallback& onProgress) {
  int fd = open(target.value().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                0644);
  if (fd < 0)
    return -1;
  close(fd);
  onProgress(0, 0);
  return 0;
}

}  // namespace

RestoreController::RestoreThreadRunner::RestoreThreadRunner(
    RestoreController* controller, std::vector<RecoverFileInfo*> files,
    std::shared_ptr<const void> records, uint64_t generation,
    std::unique_ptr<RestoreThreadRunner> previousRunner,
    std::unique_ptr<base::DelegateSimpleThread> previousThread)
    : controller_(controller),
      files_(std::move(files)),
      records_(std::move(records)),
      generation_(generation),
      previousRunner_(std::move(previousRunner)),
      previousThread_(std::move(previousThread)) {}

RestoreController::RestoreThreadRunner::~RestoreThreadRunner() {
  // The thread goes before the runner it runs.
  previousThread_.reset();
  previousRunner_.reset();
}

void RestoreController::RestoreThreadRunner::Run() {
  // Restores run one after the other: the one before this ends first.
  if (previousThread_ && previousThread_->HasBeenStarted() && !previousThread_->HasBeenJoined())
    previousThread_->Join();
  previousThread_.reset();
  previousRunner_.reset();
  controller_->RunRestore(files_, generation_);
  // Nothing posted reads a record: cleared scans may go now.
  files_.clear();
  records_.reset();
  --controller_->active_;
}

RestoreController::RestoreController(RecoverController* owner)
    : owner_(owner),
      runEvent_(base::WaitableEvent::ResetPolicy::MANUAL,
                base::WaitableEvent::InitialState::NOT_SIGNALED),
      stopEvent_(base::WaitableEvent::ResetPolicy::MANUAL,
                 base::WaitableEvent::InitialState::NOT_SIGNALED),
      factory_(&MakeDefaultModeler),
      folderProvider_(&DefaultRestoreFolder) {}

RestoreController::~RestoreController() {
  Stop();
  WaitForThread();
}

void RestoreController::SetModelerFactory(ModelerFactory factory) {
  factory_ = factory ? std::move(factory) : ModelerFactory(&MakeDefaultModeler);
}

void RestoreController::SetResultObserver(ResultObserver observer) {
  resultObserver_ = std::move(observer);
}

void RestoreController::SetFolderProvider(FolderProvider provider) {
  folderProvider_ = provider ? std::move(provider) : FolderProvider(&DefaultRestoreFolder);
}

bool RestoreController::Start(std::vector<RecoverFileInfo*> files) {
  {
    base::AutoLock hold(filesLock_);
    files_ = files;
  }
  // An empty list runs nothing and posts nothing.
  if (files.empty())
    return false;
  // A new generation is not touched by stops asked before it.
  ++generation_;
  ScanResultStore* store = ScanResultStore::GetInstance();
  runner_ = std::make_unique<RestoreThreadRunner>(
      this, std::move(files), store ? store->HoldRecords() : nullptr, generation_,
      std::move(runner_), std::move(thread_));
  thread_ = std::make_unique<base::DelegateSimpleThread>(runner_.get(), "restore thread");
  ++active_;
  const bool started = thread_->Start();
  if (!started) {
    LOG(ERROR) << "restore thread could not be started";
    --active_;
    // Nothing reads them: a cleared scan's records may go.
    runner_->records_.reset();
    runner_->files_.clear();
  }
  runEvent_.Signal();
  return started;
}

void RestoreController::Pause() {}

void RestoreController::Resume() {
  runEvent_.Signal();
}

void RestoreController::Stop() {
  {
    base::AutoLock hold(stopLock_);
    stoppedUpTo_.store(generation_);
    stopEvent_.Signal();
  }
  runEvent_.Signal();
}

std::vector<RecoverFileInfo*> RestoreController::GetFiles() {
  base::AutoLock hold(filesLock_);
  return files_;
}

void RestoreController::WaitForThread() {
  if (thread_ && thread_->HasBeenStarted() && !thread_->HasBeenJoined())
    thread_->Join();
}

bool RestoreController::IsStopped(uint64_t generation) const {
  return stoppedUpTo_.load() >= generation;
}

void RestoreController::PaceWait(base::TimeDelta duration) {
  base::PlatformThread::SleepUnless(duration, &stopEvent_);
}

base::FilePath RestoreController::GetRestoreFolder() {
  return folderProvider_();
}

void RestoreController::RunRestore(const std::vector<RecoverFileInfo*>& files,
                                   uint64_t generation) {
  if (files.empty())
    return;
  {
    // The restore before this one has ended: a stop meant for it is spent.
    base::AutoLock hold(stopLock_);
    if (!IsStopped(generation))
      stopEvent_.Reset();
  }
  // What a restore killed while writing left behind.
  restore_parts::RemoveStaleParts(GetRestoreFolder());
  owner_->PostToUi(&RestoreController::NotifyRestoreStarted);
  for (RecoverFileInfo* file : files) {
    if (IsStopped(generation))
      break;
    runEvent_.Wait();
    PaceWait(kBeforeFileWait);
    // A stop during that wait begins no further file.
    if (IsStopped(generation))
      break;
    if (!file)
      continue;
    owner_->PostToUi(&RestoreController::NotifyRestoreFileBegin);
    RestoreOne(file);
    PaceWait(kAfterFileWait);
  }
  owner_->PostToUi(&RestoreController::NotifyRestoreFinished);
}

void RestoreController::RestoreOne(RecoverFileInfo* file) {
  base::FilePath folder = GetRestoreFolder();
  if (file->fileName.empty())
    return;
  if (file->fileAttributes & kFolderAttribute) {
    // A folder has no content of its own: its files are restored one by one.
    // Nothing is written and nothing is lost, so it counts as done.
    ReportResult(file, 0, base::FilePath(), ContentError::kNone);
    return;
  }
  AbstractFileSystemModeler* modeler = nullptr;
  try {
    modeler = factory_();
  } catch (...) {
    modeler = nullptr;
  }
  if (!modeler)
    return;
  base::FilePath written;
  ContentError why = ContentError::kNone;
  int result = WriteFile(modeler, file, folder, &written, &why);
  ReportResult(file, result, written, why);
  delete modeler;
}

void RestoreController::ReportResult(const RecoverFileInfo* file, int32_t result,
                                     const base::FilePath& written, ContentError why) {
  if (resultObserver_)
    resultObserver_(file, result, written, why);
  base::string16 name = file->fileName;
  if (result != 0) {
    owner_->PostToUi([name, why](RecoverController* controller) {
      NotifyFileRestoreFailed(controller, name, why);
    });
  }
  owner_->PostToUi([name, result](RecoverController* controller) {
    NotifyFileRestored(controller, name, result);
  });
}

int RestoreController::WriteFile(AbstractFileSystemModeler* modeler, RecoverFileInfo* file,
                                 const base::FilePath& folder, base::FilePath* written,
                                 ContentError* why) {
  *why = ContentError::kNotWritten;
  if (folder.empty())
    return -1;
  std::string safeName = SafeFileName(file->fileName);
  if (safeName.empty())
    return -1;

  RecoverController* owner = owner_;
  const RecoverFileInfo* record = file;
  const base::string16 name = file->fileName;
  // The ramp is shown once the file is written, whatever the reader passes.
  bool ramped = false;
  // The ramp runs over the file's size, so the window shows the real size; an
  // empty file's ramp is one byte, which shows only its success.
  const uint64_t size = record->dataSize > 0 ? static_cast<uint64_t>(record->dataSize) : 1;
  ExtractProgressCallback onProgress = [this, owner, &name, size, &ramped](uint32_t, uint32_t) {
    if (ramped)
      return;
    ramped = true;
    for (uint32_t step = 0; step <= kProgressSteps; ++step) {
      PaceWait(kProgressStepWait);
      const uint64_t done =
          static_cast<uint64_t>(static_cast<unsigned __int128>(size) * step / kProgressSteps);
      owner->PostToUi([name, size, done](RecoverController* controller) {
        NotifyRestoreProgress(controller, name, size, done);
      });
    }
  };

  // The first numbered name free now; none free means nothing is written.
  int first = 0;
  while (first < kMaxNumberedNames && NameTaken(folder.Append(NumberedName(safeName, first))))
    ++first;
  if (first == kMaxNumberedNames)
    return -1;

  // Written whole under a temporary name first: a failure, a full disk or a
  // kill never leaves a partial file under a real name.
  restore_parts::FolderWriteLock writing(folder);
  const base::FilePath temp = restore_parts::FreePartName(folder);
  if (temp.empty())
    return -1;
  int unused = 0;
  int result = -1;
  // Empty: a file of size 0 with no content stored for it, nor one lost.
  const bool empty = file->dataSize == 0 && file->fileIndex == RecoverFileInfo::kNoFileIndex &&
                     file->zipedDataSize == 0 && file->contentError == ContentError::kNone;
  try {
    result = empty ? CreateEmptyFile(temp, onProgress)
                   : modeler->Extract(file, temp.AsUTF16(), &unused, onProgress);
    if (result != 0 && !empty)
      *why = modeler->ExtractError();
  } catch (const std::exception& e) {
    LOG(ERROR) << "restore of a file failed: " << e.what();
    result = -1;
  } catch (...) {
    result = -1;
  }
  if (result == 0) {
    // The name is given only when it is free at that moment; nothing that
    // is there, a dangling link included, is ever replaced.
    *why = ContentError::kNotWritten;
    for (int n = first; n < kMaxNumberedNames; ++n) {
      const base::FilePath target = folder.Append(NumberedName(safeName, n));
      if (base::MoveNoReplace(temp, target)) {
        plat::GiveToInvokingUser(target);
        *written = target;
        *why = ContentError::kNone;
        return 0;
      }
      if (errno != EEXIST)
        break;
    }
  }
  unlink(temp.value().c_str());
  return -1;
}

// static
std::string RestoreController::SafeFileName(const base::string16& name) {
  if (name.empty())
    return std::string();
  std::string text = base::UTF16ToUTF8(name);
  // Separators and control characters (a name from the disk may hold escape
  // sequences or line ends); bytes of UTF-8 sequences are all 0x80 or above.
  for (char& c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
      c = '_';
  }
  if (text == ".")
    return "_";
  if (text == "..")
    return "__";
  const size_t max = kNameMax - kNumberRoom;
  if (text.size() <= max)
    return text;
  size_t dot = ExtensionDot(text);
  std::string ext;
  if (dot != std::string::npos && text.size() - dot <= kMaxKeptExtension)
    ext = text.substr(dot);
  std::string stem = ext.empty() ? text : text.substr(0, dot);
  return CutUtf8(stem, max - ext.size()) + ext;
}

// static
std::string RestoreController::NumberedName(const std::string& safeName, int n) {
  if (n <= 0)
    return safeName;
  size_t dot = ExtensionDot(safeName);
  std::string number = " (" + std::to_string(n) + ")";
  if (dot == std::string::npos)
    return safeName + number;
  return safeName.substr(0, dot) + number + safeName.substr(dot);
}

// static
void RestoreController::NotifyRestoreStarted(RecoverController* controller) {
  if (controller)
    controller->OnRestoreStarted();
}

// static
void RestoreController::NotifyRestoreFileBegin(RecoverController* controller) {
  if (controller)
    controller->OnRestoreFileBegin();
}

// static
void RestoreController::NotifyRestoreProgress(RecoverController* controller,
                                              const base::string16& name, uint64_t total,
                                              uint64_t done) {
  if (controller)
    controller->OnRestoreProgress(name, total, done);
}

// static
void RestoreController::NotifyFileRestored(RecoverController* controller,
                                           const base::string16& name, int32_t result) {
  if (controller)
    controller->OnFileRestored(name, result);
}

// static
void RestoreController::NotifyFileRestoreFailed(RecoverController* controller,
                                                const base::string16& name, ContentError why) {
  if (controller)
    controller->OnFileRestoreFailed(name, why);
}

// static
void RestoreController::NotifyRestoreFinished(RecoverController* controller) {
  if (controller)
    controller->OnRestoreFinished();
}
