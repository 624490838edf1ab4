/*
 * Carries the skin archive and two images inside the library and exports them in two ways. The
 * archive is handed out as a heap copy that the caller owns, the images through a table whose
 * entries point straight at the embedded read-only bytes.
 */
#include "resource/resource_module.h"

#include <stdlib.h>
#include <string.h>

#include "platform/module_resource_table.h"

#define RESOURCE_EXPORT extern "C" __attribute__((visibility("default")))

// Embeds a file built beside this library as read-only bytes
// <symbol>_begin .. <symbol>_end.
#define EMBED_FILE(symbol, path)                                        \
  asm(".section .rodata." #symbol ",\"a\"\n"                            \
      ".balign 16\n"                                                    \
      ".globl " #symbol "_begin\n"                                      \
      ".hidden " #symbol "_begin\n"                                     \
      #symbol "_begin:\n"                                               \
      ".incbin \"" path "\"\n"                                          \
      ".globl " #symbol "_end\n"                                        \
      ".hidden " #symbol "_end\n"                                       \
      #symbol "_end:\n"                                                 \
      ".previous\n");                                                   \
  extern "C" const uint8_t symbol##_begin[];                            \
  extern "C" const uint8_t symbol##_end[]

// Each line defines a begin and an end symbol around the file's bytes. No length is stored, so
// sizes come from subtracting the two addresses.
EMBED_FILE(skin_archive, SKIN_ARCHIVE_FILE);
EMBED_FILE(checkflag_bitmap, CHECKFLAG_BITMAP_FILE);
EMBED_FILE(list_items_png, LIST_ITEMS_PNG_FILE);

namespace {

uint64_t SizeOf(const uint8_t* begin, const uint8_t* end) {
  return static_cast<uint64_t>(end - begin);
}

}  // namespace

RESOURCE_EXPORT int GetResource(int id, ResourceBlock* block) {
  if (id != kSkinResourceId || !block) return -1;
  const uint64_t size = SizeOf(skin_archive_begin, skin_archive_end);
  // malloc(0) may return null, which would look like running out of memory, so an empty archive
  // still asks for one byte.
  uint8_t* copy = static_cast<uint8_t*>(malloc(size ? size : 1));
  if (!copy) return -1;
  memcpy(copy, skin_archive_begin, size);
  // The block is filled only after the last step that can fail, which keeps it untouched on every
  // -1.
  block->data = copy;
  block->size = size;
  return 0;
}

RESOURCE_EXPORT const ModuleResourceEntry* ModuleResourceTable(uint32_t* count) {
  // Static, so the returned pointer stays valid while the library is loaded; callers must not free
  // it or its data.
  static const ModuleResourceEntry kTable[] = {
      {"BITMAP", "IDB_FOLDER_CHECKFLAG_BMP", checkflag_bitmap_begin,
       SizeOf(checkflag_bitmap_begin, checkflag_bitmap_end)},
      {"PNG", "IDB_LISTITEMS", list_items_png_begin, SizeOf(list_items_png_begin, list_items_png_end)},
  };
  // The count follows the table, so a new row needs no other change here.
  if (count) *count = sizeof(kTable) / sizeof(kTable[0]);
  return kTable;
}
