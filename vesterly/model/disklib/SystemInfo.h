#ifndef VESTERLY_MODEL_DISKLIB_SYSTEMINFO_H_
#define VESTERLY_MODEL_DISKLIB_SYSTEMINFO_H_

#include "base/strings/string16.h"

// Text of the calling thread's last error; empty when none is found.
base::string16 GetSystemErrorText();

#endif  // VESTERLY_MODEL_DISKLIB_SYSTEMINFO_H_
