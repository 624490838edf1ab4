/*
 * Checks the resource module from two sides. The first tests call GetResource directly and compare
 * the zip archive it returns with the skin folder of the source tree, so that folder must be
 * present at run time and match the one the module was built from. The bitmap tests load
 * Resource.dll by name, look up images in it and examine single pixels. Pictures are strips of
 * cells 16 pixels wide, and the tests step through them cell by cell.
 */
#include "resource/resource_module.h"

#include <stdlib.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/path_service.h"
#include "platform/graphics/image_surface.h"
#include "platform/graphics/module_bitmap.h"
#include "platform/module_resource.h"

namespace {

// Gives paths relative to the skin folder, with forward slashes, as the archive names its entries.
// Errors go to ec instead of being thrown, so a missing folder yields an empty list.
// is_regular_file follows links, hence the separate test for symlinks.
std::vector<std::string> SkinFiles() {
  const std::filesystem::path root = std::filesystem::path(TOLVANE_SOURCE_DIR) / "resource/skin";
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end;
       it.increment(ec))
    if (it->is_regular_file() && !it->is_symlink())
      names.push_back(it->path().lexically_relative(root).generic_string());
  // The order of a directory walk is unspecified, so the list is sorted before it is compared.
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be opened reads as an empty string.
std::string ReadSkinFile(const std::string& name) {
  std::ifstream in(std::filesystem::path(TOLVANE_SOURCE_DIR) / "resource/skin" / name,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Failures come back as marker texts, so they show up as a mismatch in the comparison of the
// caller.
std::string ReadEntry(zip_t* archive, zip_uint64_t index) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) != 0) return "<no stat>";
  std::string data(stat.size, '\0');
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (!file) return "<no open>";
  zip_int64_t n = zip_fread(file, data.data(), data.size());
  zip_fclose(file);
  // zip_fread gives -1 on an error, so this catches failures as well as short reads. An empty
  // entry passes with 0 on both sides.
  if (n != static_cast<zip_int64_t>(data.size())) return "<short read>";
  return data;
}

TEST(ResourceModuleTest, SkinArchiveHoldsEveryFileOfTheSkinFolder) {
  ResourceBlock block{nullptr, 0};
  ASSERT_EQ(0, GetResource(kSkinResourceId, &block));
  ASSERT_NE(nullptr, block.data);
  // 22 bytes is the size of a zip archive without entries, the smallest there is.
  ASSERT_GE(block.size, 22u);

  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer. It stays with the test and must outlive the archive
  // that reads from it.
  zip_source_t* source = zip_source_buffer_create(block.data, block.size, 0, &error);
  ASSERT_NE(nullptr, source);
  // Once opened, the archive owns the source, so zip_discard releases both.
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  ASSERT_NE(nullptr, archive) << zip_error_strerror(&error);

  const std::vector<std::string> expected = SkinFiles();
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    names.push_back(name);
    EXPECT_EQ(ReadSkinFile(name), ReadEntry(archive, static_cast<zip_uint64_t>(i))) << name;
  }
  // The names are not sorted here, so the archive itself must hold its entries in sorted order,
  // and without entries for folders.
  EXPECT_EQ(expected, names);
  zip_discard(archive);
  // The caller owns the copy and gives it back to the C heap.
  free(block.data);
}

TEST(ResourceModuleTest, EachCallGivesItsOwnCopy) {
  ResourceBlock first{nullptr, 0}, second{nullptr, 0};
  ASSERT_EQ(0, GetResource(kSkinResourceId, &first));
  // The first copy is still held during this call. Were it freed before, the allocator could hand
  // out the same address again and the comparison would prove nothing.
  ASSERT_EQ(0, GetResource(kSkinResourceId, &second));
  EXPECT_NE(first.data, second.data);
  ASSERT_EQ(first.size, second.size);
  EXPECT_EQ(0, memcmp(first.data, second.data, first.size));
  free(first.data);
  free(second.data);
}

TEST(ResourceModuleTest, UnknownNumbersAndAMissingBlockFail) {
  for (int id : {0, 1, 16, 18, -1, 108}) {
    // The block starts with values that are neither null nor zero, so a failing call that wrote to
    // it would be noticed. The pointer is only compared, not followed or freed.
    ResourceBlock block{reinterpret_cast<uint8_t*>(&id), 7};
    EXPECT_EQ(-1, GetResource(id, &block)) << id;
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&id), block.data) << id;
    EXPECT_EQ(7u, block.size) << id;
  }
  EXPECT_EQ(-1, GetResource(kSkinResourceId, nullptr));
}

// The bitmaps, found the way the program finds them: by module name.
class ResourceBitmapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_.Reset(plat::LoadModule(u"Resource.dll"));
    ASSERT_TRUE(module_.is_valid());
  }

  // Declared before module_, so the override is in place before SetUp loads the module and ends
  // only after the module is released.
  base::ScopedPathOverride program_dir_{base::DIR_EXE, base::FilePath(TOLVANE_PROGRAM_DIR)};
  base::ScopedNativeLibrary module_;
};

// The stride counts bytes and may be larger than four times the width, so the row is found in
// bytes before pixels are counted. The caller keeps x and y inside the image.
uint32_t Pixel(cairo_surface_t* surface, int x, int y) {
  const uint8_t* row = cairo_image_surface_get_data(surface) +
                       static_cast<size_t>(y) * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

constexpr uint32_t kMagenta = 0xFFFF00FF;

TEST_F(ResourceBitmapsTest, CheckFlagsShowThreeDifferentStatesOnMagenta) {
  plat::ScopedSurface bitmap(plat::LoadModuleBitmap(module_.get(), u"IDB_FOLDER_CHECKFLAG_BMP"));
  ASSERT_TRUE(bitmap);
  ASSERT_EQ(16, cairo_image_surface_get_height(bitmap.get()));
  const int width = cairo_image_surface_get_width(bitmap.get());
  // Four cells of 16 pixels: the empty image and states 1 to 3.
  ASSERT_GE(width, 64);
  ASSERT_EQ(0, width % 16);
  // Image 0 is empty: all mask colour.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(kMagenta, Pixel(bitmap.get(), x, y)) << x << "," << y;
  std::vector<std::vector<uint32_t>> cells;
  for (int state = 1; state <= 3; ++state) {
    // State 2 covers columns 32 to 47: its corners (32,0) and (47,15) must be background and its
    // middle (40,8) drawn.
    const int left = state * 16;
    EXPECT_EQ(kMagenta, Pixel(bitmap.get(), left, 0)) << state;
    EXPECT_EQ(kMagenta, Pixel(bitmap.get(), left + 15, 15)) << state;
    EXPECT_NE(kMagenta, Pixel(bitmap.get(), left + 8, 8)) << state;
    std::vector<uint32_t> cell;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) cell.push_back(Pixel(bitmap.get(), left + x, y));
    cells.push_back(cell);
  }
  EXPECT_NE(cells[0], cells[1]);
  EXPECT_NE(cells[1], cells[2]);
  EXPECT_NE(cells[0], cells[2]);
  // Not ticked is an empty box: its middle is white.
  EXPECT_EQ(0xFFFFFFFFu, Pixel(bitmap.get(), 16 + 8, 8));
}

TEST_F(ResourceBitmapsTest, ListItemsAreEightIconsOnTransparency) {
  plat::ModuleResourceBytes bytes;
  ASSERT_TRUE(plat::FindModuleResource(module_.get(), u"IDB_LISTITEMS", u"PNG", &bytes));
  ASSERT_GT(bytes.size, 8u);
  // These eight bytes open every PNG file, so the resource holds the encoded file, not decoded
  // pixels.
  EXPECT_EQ(0, memcmp(bytes.data, "\x89PNG\r\n\x1a\n", 8));
  plat::ScopedSurface strip(plat::DecodeImageToSurface(bytes.data, bytes.size));
  ASSERT_TRUE(strip);
  ASSERT_EQ(16, cairo_image_surface_get_height(strip.get()));
  ASSERT_GE(cairo_image_surface_get_width(strip.get()), 8 * 16);
  std::vector<std::vector<uint32_t>> icons;
  for (int i = 0; i < 8; ++i) {
    std::vector<uint32_t> icon;
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        icon.push_back(Pixel(strip.get(), i * 16 + x, y));
        // The top byte of a pixel is its alpha, and 0xFF means fully opaque.
        if ((icon.back() >> 24) == 0xFF) ++opaque;
      }
    EXPECT_EQ(0u, Pixel(strip.get(), i * 16, 0) >> 24) << "icon " << i;
    EXPECT_GT(opaque, 20) << "icon " << i;
    // Comparing with all earlier icons covers the 28 pairs of eight icons.
    for (const auto& earlier : icons) EXPECT_NE(earlier, icon) << "icon " << i;
    icons.push_back(icon);
  }
}

TEST_F(ResourceBitmapsTest, NamesIgnoreCaseButTypesMustMatch) {
  plat::ModuleResourceBytes bytes;
  EXPECT_TRUE(plat::FindModuleResource(module_.get(), u"idb_listitems", u"png", &bytes));
  // The lookup above changed the case of both name and type and still succeeds. A different type
  // fails even for a name that exists, which is also why LoadModuleBitmap finds nothing under the
  // name of a PNG.
  EXPECT_FALSE(plat::FindModuleResource(module_.get(), u"IDB_LISTITEMS", u"BITMAP", &bytes));
  EXPECT_FALSE(plat::FindModuleResource(module_.get(), u"IDB_MISSING", u"PNG", &bytes));
  EXPECT_EQ(nullptr, plat::LoadModuleBitmap(module_.get(), u"IDB_LISTITEMS"));
  EXPECT_EQ(nullptr, plat::LoadModuleBitmap(nullptr, u"IDB_FOLDER_CHECKFLAG_BMP"));
}

}  // namespace
