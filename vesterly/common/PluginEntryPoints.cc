/*
 * Keeps one process-wide set of plug-in function pointers under a mutex. The module and both
 * pointers change together, so a reader does not see a mix of two libraries. Callers copy a
 * pointer under the lock and call it afterwards.
 */
#include "common/PluginEntryPoints.h"

#include <mutex>
#include <vector>

namespace rf {
namespace plugin {

namespace {

struct EntrySlots {
  std::mutex lock;
  void* module = nullptr;
  OpenViewDialogFunc openViewDialog = nullptr;
  GetPluginVersionFunc getPluginVersion = nullptr;
};

EntrySlots& Slots() {
  static EntrySlots slots;
  return slots;
}

constexpr size_t kVersionBufferSize = 1024;

}  // namespace

void SetPluginEntryPoints(void* module, OpenViewDialogFunc open_view_dialog,
                          GetPluginVersionFunc get_plugin_version) {
  EntrySlots& slots = Slots();
  std::lock_guard<std::mutex> hold(slots.lock);
  slots.module = module;
  slots.openViewDialog = open_view_dialog;
  slots.getPluginVersion = get_plugin_version;
}

void ClearPluginEntryPoints(void* module) {
  EntrySlots& slots = Slots();
  std::lock_guard<std::mutex> hold(slots.lock);
  // With A loaded and then B, the slots belong to B, and clearing for A must leave them alone.
  if (!module || slots.module != module) return;
  slots.module = nullptr;
  slots.openViewDialog = nullptr;
  slots.getPluginVersion = nullptr;
}

int32_t CallOpenViewDialog(uint32_t a, uint32_t b, uint32_t c) {
  OpenViewDialogFunc func;
  {
    EntrySlots& slots = Slots();
    std::lock_guard<std::mutex> hold(slots.lock);
    func = slots.openViewDialog;
  }
  // Called outside the lock, since the mutex is not recursive and the plug-in may come back into
  // these functions.
  return func ? func(a, b, c) : -1;
}

std::string QueryPluginVersion() {
  GetPluginVersionFunc func;
  {
    EntrySlots& slots = Slots();
    std::lock_guard<std::mutex> hold(slots.lock);
    func = slots.getPluginVersion;
  }
  if (!func) return std::string();
  std::vector<char> buffer(kVersionBufferSize, '\0');
  func(buffer.data());
  // Ends the text even when the plug-in filled the whole buffer, so at most 1023 characters are
  // returned.
  buffer[kVersionBufferSize - 1] = '\0';
  return std::string(buffer.data());
}

}  // namespace plugin
}  // namespace rf
