#ifndef PLATFORM_GRAPHICS_SHELL_ICON_H_
#define PLATFORM_GRAPHICS_SHELL_ICON_H_

#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/files/file_path.h"

// File-type icons of the desktop: a file name's content type (GIO, by the
// name alone) gives icon names, found as PNG files in the installed
// freedesktop icon theme (Adwaita, then hicolor). Every function returns a
// new ARGB surface of size x size that the caller destroys, and may run on
// any thread.

namespace plat {

inline constexpr int kSmallIconSize = 16;
inline constexpr int kLargeIconSize = 32;
inline constexpr int kExtraLargeIconSize = 48;

// The theme's icon names for files named like |file_name| (only the name
// matters; the file need not exist), most specific first.
std::vector<std::string> FileTypeIconNames(std::string_view file_name);
// The theme's icon names for folders.
std::vector<std::string> FolderIconNames();

// The folders that hold icon themes: $XDG_DATA_HOME/icons, then icons/ of
// each $XDG_DATA_DIRS folder (default /usr/local/share:/usr/share).
std::vector<base::FilePath> IconThemeFolders();

// The first of |names| found in the Adwaita or hicolor theme under
// |folders| (a PNG of that size, else the nearest size scaled); null when
// none is found.
cairo_surface_t* LoadThemeIcon(const std::vector<std::string>& names, int size,
                               const std::vector<base::FilePath>& folders);

// Our own drawings, for when the theme has no icon.
cairo_surface_t* DrawGenericFileIcon(int size);
cairo_surface_t* DrawGenericFolderIcon(int size);

// The theme's icon for the file type of |file_name|, or the generic file
// icon; null only for a size below 1 or when no surface can be made.
cairo_surface_t* FileTypeIcon(std::string_view file_name, int size);
// The theme's folder icon, or the generic folder icon.
cairo_surface_t* FolderIcon(int size);

}  // namespace plat

#endif  // PLATFORM_GRAPHICS_SHELL_ICON_H_
