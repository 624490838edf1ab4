/*
 * Runs a scan of one volume, or reads an earlier result file, and prints a JSON line for each file
 * found. MaybeRunScanCommand parses the arguments and RunScanCommand does the work in a fixed
 * order: check the input, prepare key and cache, scan or import, export, restore. ProbeWindow
 * observes the controller, prints what it reports and collects the files that a restore then
 * takes. Waiting is done with a RunLoop that the window ends when the scan or restore is over.
 * Failures go to stderr and into the exit status, while stdout carries only the JSON lines.
 */
#include "tools/scanprobe/scan_command.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/base_paths.h"
#include "base/files/file_util.h"
#include "base/message_loop/message_loop.h"
#include "base/native_library.h"
#include "base/path_service.h"
#include "base/run_loop.h"
#include "base/strings/utf_string_conversions.h"
#include "base/threading/platform_thread.h"
#include "base/time/time.h"
#include "controller/RecoverController.h"
#include "controller/RestoreController.h"
#include "dui/ScanParams.h"
#include "dui/VesterlyBaseWindow.h"
#include "model/AbstractFileSystemModeler.h"
#include "model/ContentCipher.h"
#include "model/FileSystemModelerFactory.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"
#include "platform/storage/volumes.h"
#include "model/ScanResultFile.h"
#include "Profile/ProfileService.h"
#include "tools/scanprobe/content_hash.h"
#include "tools/scanprobe/json_line.h"
#include "tools/scanprobe/work_folder.h"

namespace {

// The exit status when contents could not be stored for lack of space.
constexpr int kCacheSpaceShortStatus = 3;

// Makes waits that go through base::Sleeper return at once, so that a test run is not held up by
// the program's pauses.
class NoSleep : public base::Sleeper {
 public:
  void Sleep(base::TimeDelta) override {}
};

// Stands in for the program's window as observer of scan and restore. RunScanCommand never creates
// a real window from it, and reads its flags once the loop has ended.
class ProbeWindow : public ui::VesterlyBaseWindow {
 public:
  const char16_t* GetWindowClassName() const override { return u"ProbeWindow"; }
  base::string16 GetSkinFile() override { return base::string16(); }
  explicit ProbeWindow(bool hashContent) : hashContent_(hashContent) {}

  void OnFileFound(PartitionerInfo*, RecoverFileInfo* file) override {
    // Only the pointer is kept, and StartRestore gets the same pointers later, so the records must
    // stay alive until the restore is over.
    files.push_back(file);
    std::string line = JsonLine()
                           .Text("name", file->fileName)
                           .Text("path", file->fileFullPath)
                           .Number("size", file->dataSize)
                           .Number("ctime", static_cast<int64_t>(file->creationTime))
                           .Number("mtime", static_cast<int64_t>(file->lastWriteTime))
                           .Text("parent", file->parentName)
                           .Text("sha256", hashContent_ ? ContentHash(*file) : std::string())
                           .Finish() +
                       "\n";
    fputs(line.c_str(), stdout);
  }
  void OnVolumeScanFailed(PartitionerInfo* volume) override {
    // Sets a flag and does not end the loop; the exit status is worked out after the scan has
    // reported its end.
    volumeFailed = true;
    fprintf(stderr, "cannot read the volume %s: the scan failed\n",
            base::UTF16ToUTF8(volume->GetName()).c_str());
  }
  void OnCacheSpaceShort() override {
    cacheSpaceShort = true;
    fprintf(stderr,
            "the disk of the scan cache (%s) is short of space: contents of found files were "
            "not stored, those files are listed without content and cannot be restored\n",
            RestoreFileUtil::GetInstance()->GetFilePath().DirName().value().c_str());
  }
  void OnScanStarted() override { started_ = base::TimeTicks::Now(); }
  void OnScanProgress(double percent, int32_t seconds) override {
    // Being set is enough, whatever the value. The lines give the milliseconds since
    // OnScanStarted, the percentage and the seconds reported, on stderr so that they do not mix
    // with the JSON.
    if (!getenv("SCANPROBE_PROGRESS"))
      return;
    fprintf(stderr, "progress %lld %.2f %d\n",
            static_cast<long long>((base::TimeTicks::Now() - started_).InMilliseconds()), percent,
            seconds);
  }
  void OnScanFinished() override { End(); }
  void OnScanStopped() override { End(); }
  void OnRestoreFinished() override { End(); }

  // The loop being waited on, set just for the time of a scan or a restore. While it is null, an
  // end notice has no effect.
  base::RunLoop* run = nullptr;
  std::vector<RecoverFileInfo*> files;
  bool volumeFailed = false;
  bool cacheSpaceShort = false;

 private:
  void End() {
    if (run)
      run->Quit();
  }
  bool hashContent_;
  base::TimeTicks started_;
};

// "C", "C:" or "C:\" -> 'C'; 0 when it names no drive letter.
char DriveLetter(const std::string& volume) {
  if (volume.empty() || volume.size() > 3)
    return 0;
  // toupper is undefined for negative values, which a plain char above 0x7F can have, hence the
  // cast. "c:" gives 'C', while "C:/" fails the last test below because of its slash.
  char letter = static_cast<char>(toupper(static_cast<unsigned char>(volume[0])));
  if (letter < 'A' || letter > 'Z')
    return 0;
  if (volume.size() >= 2 && volume[1] != ':')
    return 0;
  if (volume.size() == 3 && volume[2] != '\\')
    return 0;
  return letter;
}

// The deep-scan engine is loaded from the program folder; this tool lives
// elsewhere in the build tree and points the program folder there.
void UseProgramFolderOfBuild() {
  base::FilePath exeDir;
  // Leaves the program folder alone when it is unknown or when the library already lies beside
  // this tool.
  if (!base::PathService::Get(base::DIR_EXE, &exeDir) ||
      base::PathExists(exeDir.Append(base::GetNativeLibraryName("Wendmoor"))))
    return;
  base::PathService::Override(base::DIR_EXE, exeDir.Append(SCANPROBE_PROGRAM_DIR));
}

}  // namespace

// Returns 0 on success, 2 for an argument that is no volume, 1 for other failures and 3 when the
// cache ran out of space. Later steps still run after a failed scan, import or export, so one run
// can report several problems.
int RunScanCommand(const std::string& volumeArg, const std::string& restoreDir,
                   bool hashContent, bool deep, const std::string& exportFile,
                   const std::string& importFile) {
  const bool importing = !importFile.empty();
  char letter = importing ? 0 : DriveLetter(volumeArg);
  if (!importing && !letter) {
    fprintf(stderr, "not a volume: %s\n", volumeArg.c_str());
    return 2;
  }
  // Each drive has one bit, starting with A at bit 0: 'C' is tested with 1 << 2 = 4.
  if (!importing && !(plat::GetLogicalDrives() & (1u << (letter - 'A')))) {
    fprintf(stderr, "no volume %c: on this machine\n", letter);
    return 1;
  }
  // Told once, before anything is scanned or restored.
  std::error_code error;
  // With the error code argument a path that cannot be examined counts as no folder and does not
  // throw.
  if (!restoreDir.empty() && !std::filesystem::is_directory(restoreDir, error)) {
    fprintf(stderr, "cannot restore into %s: %s\n", restoreDir.c_str(),
            std::filesystem::exists(restoreDir, error) ? "not a folder" : "no such folder");
    return 1;
  }
  // Declared ahead of the controller, which takes its task runner, so that the loop is also
  // destroyed after it.
  base::MessageLoop loop(base::MessageLoop::Type::UI);
  // The program's paces, kept only when asked for (the progress benchmark).
  NoSleep noSleep;
  const char* paced = getenv("SCANPROBE_PACED");
  // Only a value starting with 1 keeps the waits; an unset or different one installs the sleeper
  // that does not wait.
  base::ScopedSleeperOverride sleeper(paced && *paced == '1' ? nullptr : &noSleep);

  PartitionerInfo* volume = nullptr;  // volumes live until the process ends
  if (!importing) {
    volume = new PartitionerInfo();
    // The name is "C:" and the root path "C:\"; the file system type is looked up by the root
    // path, so the order of these calls matters.
    volume->SetName(base::string16(1, static_cast<base::char16>(letter)) + u":");
    volume->SetRootPath(volume->GetName() + u"\\");
    volume->SetFileSystemType(GetVolumeFileSystemType(volume->GetRootPath()));
    // The quick scan passes over a volume without a reader in silence; say so
    // here. A deep scan reads any volume.
    AbstractFileSystemModeler* reader = deep ? nullptr : CreateFileSystemModeler(volume);
    // Opening was only a trial. The reader is closed and deleted, and StartScan below is given the
    // volume, not this reader.
    if (reader) {
      reader->Close();
      delete reader;
    } else if (!deep) {
      const int32_t type = volume->GetFileSystemType();
      // Types from 1 to kFileSystemNtfs are ones a quick scan can read, so a missing reader there
      // means that the volume itself could not be read. Other types are reported as unsupported.
      if (type >= 1 && type <= kFileSystemNtfs)
        fprintf(stderr, "cannot read the volume %c: the scan failed\n", letter);
      else
        fprintf(stderr, "%c: holds no file system that a quick scan reads\n", letter);
      return 1;
    }
  }

  // Comes before the controller exists, so that its engine is looked for in the changed folder.
  if (deep)
    UseProgramFolderOfBuild();
  // A result file names a cache file that a later run reads: then the key and
  // the cache live in the program's own per-user folders. Otherwise they live
  // in a work folder of this run (see work_folder.h).
  WorkFolder work;
  if (!exportFile.empty() || importing) {
    ProfileService* profile = ProfileService::GetInstance();
    profile->Init();
    ContentCipher::Get()->LoadOrCreateKeyFile(profile->GetUserFolder());
    // Prepares the cache for a scan that will be exported. An import leaves this step out.
    if (!importing)
      RestoreFileUtil::GetInstance()->Init();
  } else {
    // A text, which hides the std::error_code of the same name further up.
    std::string error;
    if (!work.Create(&error)) {
      fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    ContentCipher::Get()->LoadOrCreateKeyFile(base::UTF8ToUTF16(work.path()));
    std::random_device random;
    // Supplies 64-bit random numbers made of two 32-bit draws, the first in the upper half. The
    // generator is a local of this block and is captured by reference.
    RestoreFileUtil::GetInstance()->InitIn(base::FilePath(work.path()), [&random] {
      return (static_cast<uint64_t>(random()) << 32) | random();
    });
  }

  base::FilePath keptAs;
  // Asked after either branch has loaded or made the key. An empty |keptAs| means that the old
  // file could not be moved aside. This is a warning, and the run goes on with the new key.
  if (ContentCipher::Get()->TakeUnusableKeyFile(&keptAs)) {
    fprintf(stderr,
            "the key file does not read as a key: %s; a new key was made, contents stored "
            "under the old one cannot be read\n",
            keptAs.empty() ? "it could not be moved aside"
                           : ("it was moved to " + keptAs.value()).c_str());
  }
  // Also just a warning, because this run can still read what it stores. An export does fail
  // later, with keyNotSaved set.
  if (ContentCipher::Get()->HasKey() && !ContentCipher::Get()->KeySaved()) {
    fprintf(stderr,
            "the key could not be kept in the key file: what this run stores cannot be read "
            "by a later one, and no result file is written\n");
  }

  int status = 0;
  {
    // The window comes before the controller, which keeps pointers to it as observer, so that it
    // is destroyed last. |status| lies outside the block to survive both.
    ProbeWindow window(hashContent);
    RecoverController controller;
    controller.InitEngine();
    // Gives the controller a way to post to this thread; what it posts is delivered while one of
    // the run loops below is running.
    controller.SetUiTaskRunner(loop.task_runner());
    controller.SetScanObserver(&window);
    controller.SetRestoreObserver(&window);

    if (importing) {
      // The imported files, shown as the scanned ones are.
      ImportedData report;
      // The first matching case wins, so one cause is named: an unreadable file, then an empty
      // one, then data that cannot be read at all, then single files without content.
      if (!ReadScanResultFile(base::FilePath(importFile),
                              [&controller](PartitionerInfo* volume, RecoverFileInfo* file) {
                                controller.AddFoundFile(volume, file);
                              },
                              &report)) {
        fprintf(stderr, "cannot read the result file %s%s\n", importFile.c_str(),
                report.volumeNameTooLong ? ": a volume name is too long" : "");
        status = 1;
      } else if (report.files == 0 && report.unnamed == 0) {
        fprintf(stderr, "the result file %s holds no file\n", importFile.c_str());
        status = 1;
      } else if (report.dataError != ContentError::kNone) {
        fprintf(stderr, "cannot read the data of the files in %s: %s\n", importFile.c_str(),
                ContentErrorReason(report.dataError));
        status = 1;
      } else if (report.withoutContent > 0) {
        fprintf(stderr, "%llu of the files in %s have no content in their data file\n",
                static_cast<unsigned long long>(report.withoutContent), importFile.c_str());
        status = 1;
      }
      // Checked apart from the chain above, since it can come on top of another failure. A result
      // file with 3 unnamed entries and no others is not called empty, but is reported here.
      if (report.unnamed > 0) {
        fprintf(stderr, "%llu of the files in %s have no name and were left out\n",
                static_cast<unsigned long long>(report.unnamed), importFile.c_str());
        status = 1;
      }
    } else {
      ScanParams params;
      params.mode = deep ? 1 : 0;
      params.fileType = 0;
      params.scope = 0;
      base::RunLoop run;
      // Set before the scan starts, so that an end reported early still reaches this loop.
      window.run = &run;
      // The loop runs only if the scan was started, since otherwise no end would be reported and
      // the wait would not finish. |params| stays alive until the wait is over.
      if (controller.StartScan({volume}, &params))
        run.Run();
      window.run = nullptr;
      if (window.volumeFailed)
        status = 1;
    }
    fflush(stdout);

    bool keyNotSaved = false;
    // Done after the scan or import, when the results are complete. A failure sets the status but
    // does not keep the restore from running.
    if (!exportFile.empty() && !WriteScanResultFile(base::FilePath(exportFile), &keyNotSaved)) {
      fprintf(stderr, "cannot write the result file %s%s\n", exportFile.c_str(),
              keyNotSaved ? ": the key its contents are sealed with could not be kept in the key "
                            "file, so they could never be read back"
                          : "");
      status = 1;
    }

    // With no files there is nothing to wait for, so the restore loop is not entered at all.
    if (!restoreDir.empty() && !window.files.empty()) {
      // Made absolute once, and copied into the provider, so that the same folder is returned at
      // each call.
      const base::FilePath folder(std::filesystem::absolute(restoreDir).string());
      RestoreController* restore = controller.GetRestoreController();
      restore->SetFolderProvider([folder] { return folder; });
      // One line per file, with the name written (a numbered one when the
      // name was taken) or why nothing was; told on the restore thread, in
      // restore order.
      restore->SetResultObserver([&status](const RecoverFileInfo* file, int32_t result,
                                           const base::FilePath& written, ContentError why) {
        // A result of 0 means the file was restored and gives an empty reason; any other value is
        // explained by |why|.
        const char* reason = result != 0 ? ContentErrorReason(why) : "";
        std::string line = JsonLine()
                               .Text("restored", file->fileName)
                               .Text("written", written.empty() ? std::string()
                                                                : written.BaseName().value())
                               .Number("result", result)
                               .Text("reason", std::string_view(reason))
                               .Finish() +
                           "\n";
        fputs(line.c_str(), stdout);
        if (result != 0) {
          fprintf(stderr, "cannot restore %s: %s\n", base::UTF16ToUTF8(file->fileName).c_str(),
                  reason);
          status = 1;
        }
      });
      base::RunLoop run;
      window.run = &run;
      controller.StartRestore(window.files);
      run.Run();
      window.run = nullptr;
      // The end notice stops the loop, but the thread may still be finishing. Waiting for it here
      // makes sure that its last lines are printed and |status| is final before they are used.
      restore->WaitForThread();
      fflush(stdout);
    }
    // Told before any other failure: files lost for want of space are the
    // cause of their failed restores.
    if (window.cacheSpaceShort)
      status = kCacheSpaceShortStatus;
  }
  return status;
}

// Returns -1 when the arguments are no scan command, which makes main print the usage. Only
// --volume and --import make it one, so "--deep" alone is refused.
int MaybeRunScanCommand(int argc, char** argv) {
  std::string volume;
  std::string restoreDir;
  std::string exportFile;
  std::string importFile;
  bool hashContent = true;
  bool deep = false;
  bool mine = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option that lacks its value fails this kind of test and ends in the last branch:
    // "--volume C: --restore" gives -1 and nothing is scanned.
    if (arg == "--volume" && i + 1 < argc) {
      volume = argv[++i];
      mine = true;
    } else if (arg == "--restore" && i + 1 < argc) {
      restoreDir = argv[++i];
    } else if (arg == "--export" && i + 1 < argc) {
      exportFile = argv[++i];
    } else if (arg == "--import" && i + 1 < argc) {
      importFile = argv[++i];
      mine = true;
    } else if (arg == "--no-content") {
      hashContent = false;
    } else if (arg == "--deep") {
      deep = true;
    } else {
      return -1;
    }
  }
  // A scan, or an import instead of one.
  if (!mine || (!volume.empty() && !importFile.empty()))
    return -1;
  return RunScanCommand(volume, restoreDir, hashContent, deep, exportFile, importFile);
}
