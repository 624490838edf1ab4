/*
 * Checks that an image resource can be fetched from a loaded module in three ways: decoded to a
 * surface, appended to a byte buffer, or copied into a block. The fixture loads the module and
 * looks up the raw PNG bytes once per test, and the tests compare their results against those
 * bytes.
 */
#include "common/resource_bitmap.h"

#include <string.h>

#include <gtest/gtest.h>

#include "base/path_service.h"
#include "common/byte_block.h"
#include "common/byte_buffer.h"
#include "platform/graphics/image_surface.h"
#include "platform/module_resource.h"

namespace {

// The resource module of the program folder, loaded by its name.
class ResourceBitmapTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can use module_ and png_
  // without checking them.
  void SetUp() override {
    module_.Reset(plat::LoadModule(u"Resource.dll"));
    ASSERT_TRUE(module_.is_valid());
    ASSERT_TRUE(plat::FindModuleResource(module_.get(), u"IDB_LISTITEMS", u"PNG", &png_));
  }

  // Declared first so that the program folder is redirected before SetUp loads the module by its
  // bare name, and put back only after the module is released.
  base::ScopedPathOverride program_dir_{base::DIR_EXE, base::FilePath(TOLVANE_PROGRAM_DIR)};
  base::ScopedNativeLibrary module_;
  plat::ModuleResourceBytes png_;
};

TEST_F(ResourceBitmapTest, TreeImagesDecodeToAStripOfSixteenPixelImages) {
  plat::ScopedSurface strip(LoadResourceBitmap(u"PNG", u"IDB_LISTITEMS", module_.get()));
  ASSERT_TRUE(strip);
  EXPECT_EQ(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_format(strip.get()));
  EXPECT_EQ(16, cairo_image_surface_get_height(strip.get()));
  // At least eight images of 16 by 16 pixels side by side, which is 128 pixels of width.
  EXPECT_GE(cairo_image_surface_get_width(strip.get()), 8 * 16);
}

TEST_F(ResourceBitmapTest, MissingResourcesGiveNothing) {
  EXPECT_EQ(nullptr, LoadResourceBitmap(u"PNG", u"IDB_MISSING", module_.get()));
  EXPECT_EQ(nullptr, LoadResourceBitmap(u"PNG", u"IDB_LISTITEMS", nullptr));
  EXPECT_EQ(nullptr, plat::LoadModule(u"NoSuchModule.dll"));
}

TEST_F(ResourceBitmapTest, BytesAreAppendedToTheBuffer) {
  ByteBuffer buffer;
  ASSERT_TRUE(buffer.Append("abc", 3));
  ASSERT_EQ(0, LoadResourceBytes(u"IDB_LISTITEMS", u"PNG", module_.get(), &buffer));
  // The three bytes already in the buffer stay in front, and the resource follows them.
  ASSERT_EQ(3 + png_.size, buffer.Size());
  EXPECT_EQ(0, memcmp(buffer.Data(), "abc", 3));
  EXPECT_EQ(0, memcmp(buffer.Data() + 3, png_.data, png_.size));

  EXPECT_EQ(-1, LoadResourceBytes(u"IDB_MISSING", u"PNG", module_.get(), &buffer));
  EXPECT_EQ(-1, LoadResourceBytes(u"IDB_LISTITEMS", u"PNG", nullptr, &buffer));
  // Neither failed call may have added or removed a byte.
  EXPECT_EQ(3 + png_.size, buffer.Size());
}

TEST_F(ResourceBitmapTest, ByteBlockTakesAnOwnedCopy) {
  ByteBlock block;
  ASSERT_EQ(png_.size, block.LoadResource(u"IDB_LISTITEMS", u"PNG", module_.get()));
  EXPECT_FALSE(block.IsBorrowed());
  // A different address shows that the block does not merely point at the resource.
  EXPECT_NE(png_.data, block.Data());
  EXPECT_EQ(block.Size(), block.Length());
  EXPECT_EQ(0, memcmp(block.Data(), png_.data, png_.size));

  EXPECT_EQ(0u, block.LoadResource(u"IDB_MISSING", u"PNG", module_.get()));
  EXPECT_EQ(png_.size, block.Size());  // a failed load leaves the block as it was
  EXPECT_EQ(0u, block.LoadResource(u"IDB_LISTITEMS", u"PNG", nullptr));
}

}  // namespace
