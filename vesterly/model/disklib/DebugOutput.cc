/*
 * Hands progress texts to one shared sink, and drops them while none is installed.
 */
#include "model/disklib/DebugOutput.h"

#include <utility>

namespace {
DiskDebugSink& Sink() {
  static DiskDebugSink sink;
  return sink;
}
}  // namespace

void DiskDebugText(const base::string16& text) {
  if (Sink()) Sink()(text);
}

void SetDiskDebugSink(DiskDebugSink sink) { Sink() = std::move(sink); }
