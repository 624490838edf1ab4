#include "model/disklib/SystemInfo.h"

#include "model/disklib/NotAnswered.h"

// Not built yet: the system's message texts.
base::string16 GetSystemErrorText() {
  NotAnswered();
  return base::string16();
}
