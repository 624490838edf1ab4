#ifndef UIBASE_MESSAGE_TRANSLATOR_H_
#define UIBASE_MESSAGE_TRANSLATOR_H_

#include <functional>

#include "uibase/win_types.h"

namespace uibase {

// The window library's look at each message before it is dispatched (the
// paint managers' message filters), used by loops that have no dispatcher of
// their own; and the quit message a loop has taken, so a modal loop that
// ended on it can hand it on to the loop outside.
class MessageTranslator {
 public:
  using Hook = std::function<bool(const MSG*)>;
  static void SetHook(Hook hook);
  // True when the library consumed the message.
  static bool Translate(const MSG* msg);

  static void NoteQuit(int code);
  // True (and the code) once after a quit message ended a loop.
  static bool TakeQuit(int* code);
};

}  // namespace uibase

#endif  // UIBASE_MESSAGE_TRANSLATOR_H_
