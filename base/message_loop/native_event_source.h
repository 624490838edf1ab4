#ifndef BASE_MESSAGE_LOOP_NATIVE_EVENT_SOURCE_H_
#define BASE_MESSAGE_LOOP_NATIVE_EVENT_SOURCE_H_

#include "base/message_loop/message_pump_dispatcher.h"

namespace base {

// Window-system events fed into a UI message loop (an X11 connection, or a
// headless host's own queue). The loop waits on GetFd() together with its
// posted tasks and timers, and calls DispatchEvents whenever events may be
// there.
class NativeEventSource {
 public:
  virtual ~NativeEventSource() = default;
  // A descriptor that becomes readable when events arrive; -1 for none.
  virtual int GetFd() = 0;
  // True when events are already queued on our side of the descriptor (for
  // example buffered by Xlib), so the loop must not block.
  virtual bool HasPendingEvents() = 0;
  // Fetches the pending events and hands each to |dispatcher| (the run
  // loop's dispatcher; null means the source's own default dispatch).
  // Returns false when the dispatcher asked the loop to end.
  virtual bool DispatchEvents(MessagePumpDispatcher* dispatcher) = 0;
};

}  // namespace base

#endif  // BASE_MESSAGE_LOOP_NATIVE_EVENT_SOURCE_H_
