/*
 * Turns paths, names and extensions into desktop icons at fixed sizes, looking at the disk first
 * for paths only, and copies icons into new surfaces.
 */
#include "common/shell_icons.h"

#include <sys/stat.h>

#include "base/files/file_path.h"
#include "base/strings/utf_string_conversions.h"
#include "platform/graphics/image_surface.h"
#include "platform/graphics/shell_icon.h"

namespace {

cairo_surface_t* IconOfPath(const base::string16& path, int size) {
  const base::FilePath file = base::FilePath::FromUTF16(path);
  struct stat info;
  // stat follows symbolic links, so a link to a folder gets the folder icon and a dangling link
  // gives null.
  if (file.empty() || stat(file.value().c_str(), &info) != 0) return nullptr;
  if (S_ISDIR(info.st_mode)) return plat::FolderIcon(size);
  return plat::FileTypeIcon(file.BaseName().value(), size);
}

}  // namespace

cairo_surface_t* GetExtensionIcon(const base::string16& extension) {
  // The star turns the extension into a file name for the lookup: ".jpg" becomes "*.jpg".
  return plat::FileTypeIcon(base::UTF16ToUTF8(u"*" + extension), plat::kSmallIconSize);
}

cairo_surface_t* GetExtraLargeFileIcon(const base::string16& file_name) {
  const base::FilePath name = base::FilePath::FromUTF16(file_name).BaseName();
  return plat::FileTypeIcon(name.value(), plat::kExtraLargeIconSize);
}

cairo_surface_t* GetFolderIcon() { return plat::FolderIcon(plat::kSmallIconSize); }

cairo_surface_t* GetPathIcon(const base::string16& path) {
  return IconOfPath(path, plat::kSmallIconSize);
}

cairo_surface_t* GetFileIcon(const base::string16& path, bool small) {
  return IconOfPath(path, small ? plat::kSmallIconSize : plat::kLargeIconSize);
}

cairo_surface_t* IconToBitmap(cairo_surface_t* icon, int width, int height) {
  // Cairo reports a width and height of 0 for surfaces that are not image surfaces, so other kinds
  // are refused here.
  if (!icon || cairo_surface_get_type(icon) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  // One non-positive side discards both: 32 x 0 gives the icon's own size, not a width of 32.
  if (width <= 0 || height <= 0) {
    width = cairo_image_surface_get_width(icon);
    height = cairo_image_surface_get_height(icon);
  }
  return plat::ScaleSurface(icon, width, height);
}
