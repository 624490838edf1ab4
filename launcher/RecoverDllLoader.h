/*
 * Makes the abstract MainDllLoader usable by implementing its one pure virtual method.
 */
#ifndef LAUNCHER_RECOVERDLLLOADER_H_
#define LAUNCHER_RECOVERDLLLOADER_H_

#include "launcher/MainDllLoader.h"

class RecoverDllLoader : public MainDllLoader {
 public:
  base::string16 GetEmptyString() override;
};

#endif  // LAUNCHER_RECOVERDLLLOADER_H_
