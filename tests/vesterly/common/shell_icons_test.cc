/*
 * Checks the icons returned for file types, existing paths and folders, and their conversion to
 * bitmaps. Icons are compared by size and by their pixels, because each call may return a surface
 * of its own. Lookups by extension work without a file, while lookups by path need one on disk, so
 * that test creates a temporary folder.
 */
#include "common/shell_icons.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "platform/graphics/image_surface.h"
#include "tests/support/surface_pixels.h"
#include "platform/graphics/shell_icon.h"

namespace {

int Width(cairo_surface_t* s) { return cairo_image_surface_get_width(s); }
int Height(cairo_surface_t* s) { return cairo_image_surface_get_height(s); }

using test_support::SurfacePixels;

TEST(ShellIconsTest, SizesOfTheTypeAndFolderIcons) {
  // ".tmp" files need not exist to have an icon.
  plat::ScopedSurface tmp(GetExtensionIcon(u".tmp"));
  ASSERT_TRUE(tmp);
  EXPECT_EQ(16, Width(tmp.get()));
  EXPECT_EQ(16, Height(tmp.get()));

  // No such file is needed, as the icon is chosen by the ".jpg" ending.
  plat::ScopedSurface large(GetExtraLargeFileIcon(u"C:\\photos\\holiday.jpg"));
  ASSERT_TRUE(large);
  EXPECT_EQ(48, Width(large.get()));
  EXPECT_EQ(48, Height(large.get()));
  // Only the extension matters.
  plat::ScopedSurface same(GetExtraLargeFileIcon(u"other.jpg"));
  EXPECT_EQ(SurfacePixels(large.get()), SurfacePixels(same.get()));

  plat::ScopedSurface folder(GetFolderIcon());
  ASSERT_TRUE(folder);
  EXPECT_EQ(16, Width(folder.get()));
}

TEST(ShellIconsTest, PathIconsNeedAnExistingPath) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath file = dir.GetPath().Append(std::string_view("notes.txt"));
  ASSERT_TRUE(base::WriteFile(file, "text"));

  plat::ScopedSurface folder(GetPathIcon(dir.GetPath().AsUTF16()));
  plat::ScopedSurface folder_type(GetFolderIcon());
  ASSERT_TRUE(folder);
  // An ordinary folder shows the same picture as the general folder icon.
  EXPECT_EQ(SurfacePixels(folder_type.get()), SurfacePixels(folder.get()));

  // The flag selects the small icon, which must equal the one found by extension alone; without it
  // the icon is 32 pixels wide.
  plat::ScopedSurface small(GetFileIcon(file.AsUTF16(), true));
  plat::ScopedSurface large(GetFileIcon(file.AsUTF16(), false));
  plat::ScopedSurface by_type(GetExtensionIcon(u".txt"));
  ASSERT_TRUE(small);
  ASSERT_TRUE(large);
  EXPECT_EQ(SurfacePixels(by_type.get()), SurfacePixels(small.get()));
  EXPECT_EQ(32, Width(large.get()));

  // The extension is known, but the file was not written, so the path lookups must give null
  // instead of falling back to the type icon.
  const base::string16 missing = dir.GetPath().Append(std::string_view("gone.txt")).AsUTF16();
  EXPECT_EQ(nullptr, GetPathIcon(missing));
  EXPECT_EQ(nullptr, GetFileIcon(missing, true));
  EXPECT_EQ(nullptr, GetPathIcon(u""));
}

TEST(ShellIconsTest, IconToBitmapCopiesOrScalesWithAlpha) {
  EXPECT_EQ(nullptr, IconToBitmap(nullptr));
  plat::ScopedSurface icon(GetExtensionIcon(u".txt"));
  ASSERT_TRUE(icon);

  plat::ScopedSurface copy(IconToBitmap(icon.get()));
  ASSERT_TRUE(copy);
  // The result must be a separate surface, since both holders release their own.
  EXPECT_NE(icon.get(), copy.get());
  EXPECT_EQ(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_format(copy.get()));
  EXPECT_EQ(SurfacePixels(icon.get()), SurfacePixels(copy.get()));

  // The requested size is met exactly, even though 32 by 24 changes the proportions of the square
  // icon.
  plat::ScopedSurface scaled(IconToBitmap(icon.get(), 32, 24));
  ASSERT_TRUE(scaled);
  EXPECT_EQ(32, Width(scaled.get()));
  EXPECT_EQ(24, Height(scaled.get()));

  // An icon without alpha comes out opaque.
  plat::ScopedSurface opaque(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4));
  plat::ScopedSurface bitmap(IconToBitmap(opaque.get()));
  ASSERT_TRUE(bitmap);
  // The mask keeps the top byte of each ARGB pixel, the alpha value, which must be 0xFF
  // throughout.
  for (uint32_t pixel : SurfacePixels(bitmap.get())) EXPECT_EQ(0xFF000000u, pixel & 0xFF000000u);

  // A surface without pixels is a valid cairo object but gives no bitmap.
  plat::ScopedSurface empty(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0));
  EXPECT_EQ(nullptr, IconToBitmap(empty.get()));
}

}  // namespace
