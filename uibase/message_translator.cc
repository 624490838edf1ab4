/*
 * Keeps one message hook and one pending quit code per thread, so loops on different threads do
 * not affect each other.
 */
#include "uibase/message_translator.h"

namespace uibase {

namespace {

thread_local MessageTranslator::Hook* g_hook = nullptr;
thread_local bool g_quit_seen = false;
thread_local int g_quit_code = 0;

}  // namespace

void MessageTranslator::SetHook(Hook hook) {
  delete g_hook;
  g_hook = hook ? new Hook(std::move(hook)) : nullptr;
}

bool MessageTranslator::Translate(const MSG* msg) { return g_hook && (*g_hook)(msg); }

void MessageTranslator::NoteQuit(int code) {
  g_quit_seen = true;
  g_quit_code = code;
}

// Clears the flag, so one noted quit is reported once; the code pointer may be null.
bool MessageTranslator::TakeQuit(int* code) {
  if (!g_quit_seen)
    return false;
  g_quit_seen = false;
  if (code)
    *code = g_quit_code;
  return true;
}

}  // namespace uibase
