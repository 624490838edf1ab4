#ifndef TOOLS_SCANPROBE_WORK_FOLDER_H_
#define TOOLS_SCANPROBE_WORK_FOLDER_H_

#include <string>

// A private folder for one run's key and scan cache:
// <temp>/scanprobe-<uid>/run.XXXXXX, locked for as long as the run lives.
// Making one first removes the folders of runs that ended without removing
// theirs (killed), so nothing of them stays behind; folders of runs that
// still live are left alone.
class WorkFolder {
 public:
  WorkFolder() = default;
  // Removes the folder and, when no other run uses it, its parent.
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  // False, with |error| set, when no folder could be made.
  bool Create(std::string* error);
  const std::string& path() const { return path_; }

 private:
  std::string parent_;
  std::string path_;
  int lockFd_ = -1;
};

#endif  // TOOLS_SCANPROBE_WORK_FOLDER_H_
