#ifndef BASE_MESSAGE_LOOP_MESSAGE_PUMP_DISPATCHER_H_
#define BASE_MESSAGE_LOOP_MESSAGE_PUMP_DISPATCHER_H_

namespace base {

// A native event of the window system, opaque to base: the window library
// passes the address of its own event record and casts it back.
using NativeEvent = void*;

// Handles the native events of a run loop (for instance: offer each to the
// window library, then dispatch it to its window).
class MessagePumpDispatcher {
 public:
  virtual ~MessagePumpDispatcher() = default;
  // Returns true to keep the loop running, false to end it.
  virtual bool Dispatch(const NativeEvent& event) = 0;
};

}  // namespace base

#endif  // BASE_MESSAGE_LOOP_MESSAGE_PUMP_DISPATCHER_H_
