#ifndef BASE_THREADING_THREAD_REAPER_H_
#define BASE_THREADING_THREAD_REAPER_H_

#include <memory>

#include "base/threading/thread.h"

namespace base {

// Stops |thread| on a helper thread, so that the caller never waits for the
// tasks it still runs; they run to their end first. The helper stops the
// threads handed over one after another. The rest are stopped at exit (the
// innermost AtExitManager's, else the end of the process). Any thread; null
// does nothing.
void StopThreadSoon(std::unique_ptr<Thread> thread);

// Blocks until every thread handed to StopThreadSoon so far has stopped.
// Not from a thread handed over.
void WaitForStoppedThreads();

}  // namespace base

#endif  // BASE_THREADING_THREAD_REAPER_H_
