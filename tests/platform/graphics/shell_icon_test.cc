/*
 * Checks how icons are found for file types and folders: a file name leads to a list of icon
 * names, the names are looked up in theme folders, and a drawn generic icon is used if no theme
 * has them. Lookup order and scaling are tested on a small theme of one-colour icons made in a
 * temporary folder. The final test compares results with the installed Adwaita theme, pixel by
 * pixel.
 */
#include "platform/graphics/shell_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/files/file_path.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "platform/graphics/image_surface.h"
#include "tests/support/surface_pixels.h"
#include "tests/support/scoped_environment.h"

namespace plat {
namespace {

const base::FilePath kAdwaita("/usr/share/icons/Adwaita");

using test_support::SurfacePixels;

// The pixels of a PNG file as the loader scales them (not at all for the
// file's own size).
std::vector<uint32_t> PngPixels(const base::FilePath& file, int size) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(file.value().c_str());
  // The scaled surface has its own reference, so the original can be released before the pixels
  // are read.
  ScopedSurface scaled(ScaleSurface(png, size, size));
  cairo_surface_destroy(png);
  // An empty list cannot equal the pixels of a real icon, so a theme file that fails to load shows
  // up as a mismatch.
  return scaled ? SurfacePixels(scaled.get()) : std::vector<uint32_t>();
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ShellIconTest, ContentTypesNameTheirIconsByFileNameAlone) {
  // None of these files exist, so the content type can come only from the name. Upper-case endings
  // and a pattern such as "*.zip" must work too.
  const struct {
    const char* file;
    const char* icon;
  } kCases[] = {
      {"notes.txt", "text-x-generic"},
      {"photo.JPG", "image-x-generic"},
      {"song.mp3", "audio-x-generic"},
      {"film.mp4", "video-x-generic"},
      {"*.zip", "package-x-generic"},
  };
  for (const auto& c : kCases)
    EXPECT_TRUE(Contains(FileTypeIconNames(c.file), c.icon)) << c.file;
  // An unknown ending still gives at least one name to look up.
  EXPECT_FALSE(FileTypeIconNames("no-such.type-at-all").empty());
  EXPECT_FALSE(FolderIconNames().empty());
}

// A theme folder made by the test, with one-colour icons.
class FakeThemeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.CreateUniqueTempDir()); }

  base::FilePath Icons() const { return dir_.GetPath().Append(std::string_view("icons")); }

  // Writes a square PNG filled with |argb|, whose colours are not premultiplied, and creates the
  // folders above it.
  void PutIcon(const std::string& relative, int size, uint32_t argb) {
    base::FilePath file = Icons().Append(std::string_view(relative));
    ASSERT_TRUE(base::CreateDirectory(file.DirName()));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(surface, file.value().c_str()));
    cairo_surface_destroy(surface);
  }

  // The colour of the middle pixel of the icon found, or 0 when none.
  uint32_t Find(const std::vector<std::string>& names, int size) {
    // Searches the test's own folder alone, so themes installed on the machine cannot affect the
    // result.
    ScopedSurface icon(LoadThemeIcon(names, size, {Icons()}));
    if (!icon) return 0;
    EXPECT_EQ(size, cairo_image_surface_get_width(icon.get()));
    EXPECT_EQ(size, cairo_image_surface_get_height(icon.get()));
    // Rows are stored one after another, so for size 16 the middle pixel is 8 x 16 + 8 = 136.
    return SurfacePixels(icon.get())[static_cast<size_t>(size / 2) * size + size / 2];
  }

  base::ScopedTempDir dir_;
};

// The colour tells which file was chosen. Name "b" exists in both themes, and its blue icon lies
// in "legacy" rather than "mimetypes", which shows that the folder inside a size does not matter.
TEST_F(FakeThemeTest, FirstNameFoundWinsAdwaitaBeforeHicolorExactSizeFirst) {
  constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
  PutIcon("hicolor/16x16/mimetypes/a.png", 16, kRed);
  PutIcon("hicolor/48x48/apps/b.png", 48, kRed);
  PutIcon("Adwaita/48x48/mimetypes/b.png", 48, kGreen);
  PutIcon("Adwaita/16x16/legacy/b.png", 16, kBlue);

  EXPECT_EQ(kRed, Find({"missing", "a"}, 16));
  EXPECT_EQ(kRed, Find({"a"}, 48));            // only a 16-pixel one: scaled up
  EXPECT_EQ(kBlue, Find({"b", "a"}, 16));      // Adwaita, its 16-pixel one
  EXPECT_EQ(kGreen, Find({"b"}, 48));
  EXPECT_EQ(kGreen, Find({"b"}, 32));          // the next larger size, scaled down
  EXPECT_EQ(0u, Find({"missing"}, 16));
  // Seen from the Adwaita folder this path leads to the red icon that exists, yet a name
  // containing a path must find nothing.
  EXPECT_EQ(0u, Find({"../hicolor/16x16/mimetypes/a"}, 16));
  EXPECT_EQ(0u, Find({}, 16));
}

TEST_F(FakeThemeTest, AMissingThemeGivesOurGenericIcons) {
  // Content types are read before the data folders are taken away.
  ASSERT_FALSE(FileTypeIconNames("notes.txt").empty());
  // Both variables point to a folder without any themes until the test ends, which leaves the
  // drawn icons as the only source.
  test_support::ScopedSetEnvironment data_home("XDG_DATA_HOME", dir_.GetPath().value());
  test_support::ScopedSetEnvironment data_dirs("XDG_DATA_DIRS", dir_.GetPath().value());
  ASSERT_EQ(2u, IconThemeFolders().size());  // home and one data folder

  for (int size : {16, 48}) {
    ScopedSurface file(FileTypeIcon("notes.txt", size));
    ScopedSurface generic_file(DrawGenericFileIcon(size));
    ASSERT_TRUE(file);
    ASSERT_TRUE(generic_file);
    EXPECT_EQ(SurfacePixels(generic_file.get()), SurfacePixels(file.get())) << size;
    ScopedSurface folder(FolderIcon(size));
    ScopedSurface generic_folder(DrawGenericFolderIcon(size));
    ASSERT_TRUE(folder);
    EXPECT_EQ(SurfacePixels(generic_folder.get()), SurfacePixels(folder.get())) << size;
    // The two generic icons must differ, or the comparisons above could not tell a file from a
    // folder.
    EXPECT_NE(SurfacePixels(generic_file.get()), SurfacePixels(generic_folder.get())) << size;
  }
  // Size zero gives no icon, not even the generic one.
  EXPECT_EQ(nullptr, FileTypeIcon("notes.txt", 0));
}

TEST(ShellIconTest, InstalledThemeGivesItsIconsAtSixteenAndFortyEight) {
  // A missing theme fails the test here with a clear message, not later with confusing pixel
  // differences.
  ASSERT_TRUE(base::DirectoryExists(kAdwaita)) << "adwaita-icon-theme is not installed";
  const struct {
    const char* file;
    int size;
    const char* theme_file;
  } kCases[] = {
      {"notes.txt", 16, "16x16/mimetypes/text-x-generic.png"},
      {"notes.txt", 48, "48x48/mimetypes/text-x-generic.png"},
      {"photo.jpg", 48, "48x48/mimetypes/image-x-generic.png"},
      {"clip.avi", 16, "16x16/mimetypes/video-x-generic.png"},
  };
  for (const auto& c : kCases) {
    ScopedSurface icon(FileTypeIcon(c.file, c.size));
    ASSERT_TRUE(icon) << c.file;
    // Both sizes exist in the theme as files, so an exact match also shows that no icon of another
    // size was scaled instead.
    EXPECT_EQ(PngPixels(kAdwaita.Append(std::string_view(c.theme_file)), c.size),
              SurfacePixels(icon.get()))
        << c.file << " " << c.size;
  }
  ScopedSurface folder(FolderIcon(16));
  ASSERT_TRUE(folder);
  EXPECT_EQ(PngPixels(kAdwaita.Append(std::string_view("16x16/places/folder.png")), 16),
            SurfacePixels(folder.get()));
}

}  // namespace
}  // namespace plat
