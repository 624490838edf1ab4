#ifndef COMMON_PLUGINENTRYPOINTS_H_
#define COMMON_PLUGINENTRYPOINTS_H_

#include <stdint.h>

#include <string>

namespace rf {
namespace plugin {

// The exports a plug-in offers.
using OpenViewDialogFunc = int32_t (*)(uint32_t, uint32_t, uint32_t);
using GetPluginVersionFunc = void (*)(char* buffer);

constexpr char kOpenViewDialogName[] = "OpenViewDialog";
constexpr char kGetPluginVersionName[] = "GetPluginVersion";

// The process-wide entry slots: each load of a library points both at that
// library's exports (null for a missing one), so calls go to the plug-in
// loaded last.
void SetPluginEntryPoints(void* module, OpenViewDialogFunc open_view_dialog,
                          GetPluginVersionFunc get_plugin_version);
// Clears the slots when they were set from |module|.
void ClearPluginEntryPoints(void* module);

// The result of "OpenViewDialog", or -1 when the slot is empty.
int32_t CallOpenViewDialog(uint32_t a, uint32_t b, uint32_t c);

// The text "GetPluginVersion" writes into a zeroed buffer of 1024 bytes, up to
// its first 0 byte (the last byte is always 0); empty when the slot is empty.
std::string QueryPluginVersion();

}  // namespace plugin
}  // namespace rf

#endif  // COMMON_PLUGINENTRYPOINTS_H_
