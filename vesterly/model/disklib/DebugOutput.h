#ifndef VESTERLY_MODEL_DISKLIB_DEBUGOUTPUT_H_
#define VESTERLY_MODEL_DISKLIB_DEBUGOUTPUT_H_

#include <functional>

#include "base/strings/string16.h"

// Progress texts of the disk code go to the debugger output: a sink that a
// debugging aid or a test may install (none by default). UI thread only.
using DiskDebugSink = std::function<void(const base::string16&)>;
void DiskDebugText(const base::string16& text);
void SetDiskDebugSink(DiskDebugSink sink);

#endif  // VESTERLY_MODEL_DISKLIB_DEBUGOUTPUT_H_
