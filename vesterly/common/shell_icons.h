#ifndef COMMON_SHELL_ICONS_H_
#define COMMON_SHELL_ICONS_H_

#include <cairo.h>

#include "base/strings/string16.h"

// The desktop's icons of file types, files and folders. An icon is a Cairo
// ARGB surface (premultiplied alpha); the caller owns it and releases it
// with cairo_surface_destroy (or plat::ScopedSurface). They keep no state
// and may run on any thread.

// The small (16 x 16) icon of files with |extension| (".jpg"; the file need
// not exist). A type the theme has no icon for gets the generic file icon.
cairo_surface_t* GetExtensionIcon(const base::string16& extension);

// The extra-large (48 x 48) icon of the type of |file_name| (only its
// extension matters).
cairo_surface_t* GetExtraLargeFileIcon(const base::string16& file_name);

// The small folder icon.
cairo_surface_t* GetFolderIcon();

// The small icon of an existing file or folder; null when |path| does not
// exist.
cairo_surface_t* GetPathIcon(const base::string16& path);

// The large (32 x 32) or, with |small|, small icon of an existing file or
// folder; null when |path| does not exist.
cairo_surface_t* GetFileIcon(const base::string16& path, bool small);

// A new 32-bit bitmap with alpha holding |icon|, scaled to |width| x |height|
// when both are given, else at the icon's own size; null for a missing or
// empty icon.
cairo_surface_t* IconToBitmap(cairo_surface_t* icon, int width = 0, int height = 0);

#endif  // COMMON_SHELL_ICONS_H_
