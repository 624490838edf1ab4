#ifndef LAUNCHER_MAINDLLLOADER_H_
#define LAUNCHER_MAINDLLLOADER_H_

#include "base/strings/string16.h"

// Starts the main program from the launcher's own folder and returns at once.
class MainDllLoader {
 public:
  MainDllLoader();
  virtual ~MainDllLoader();
  MainDllLoader(const MainDllLoader&) = delete;
  MainDllLoader& operator=(const MainDllLoader&) = delete;

  // Always 0: a main program that cannot be started is not reported.
  int Launch();

  virtual void Prepare(void* unused);
  virtual int Finish(int code, void* unused);
  virtual base::string16 GetEmptyString() = 0;

 private:
  void* module_ = nullptr;  // never loaded
};

#endif  // LAUNCHER_MAINDLLLOADER_H_
