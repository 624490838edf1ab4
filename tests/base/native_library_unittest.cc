/*
 * Loads a shared library at run time, looks up functions in it by name, and checks that failures
 * come back as null or an error text.
 */
#include "base/native_library.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(NativeLibraryTest, LoadsAndFindsAFunction) {
  ScopedNativeLibrary library(FilePath("libm.so.6"));
  ASSERT_TRUE(library.is_valid()) << library.error();
  using CosFn = double (*)(double);
  auto cos_fn = reinterpret_cast<CosFn>(library.GetFunctionPointer("cos"));
  ASSERT_NE(cos_fn, nullptr);
  // Calling through the pointer shows that the lookup found the real function.
  EXPECT_DOUBLE_EQ(cos_fn(0.0), 1.0);
  EXPECT_EQ(library.GetFunctionPointer("no_such_function_here"), nullptr);
}

TEST(NativeLibraryTest, MissingLibraryReportsAnError) {
  std::string error;
  NativeLibrary library = LoadNativeLibrary(FilePath("/nonexistent/libWendmoor.so"), &error);
  EXPECT_EQ(library, nullptr);
  EXPECT_FALSE(error.empty());
  // A null handle is accepted by both lookup and unload, so callers may pass on a failed load.
  EXPECT_EQ(GetFunctionPointerFromNativeLibrary(nullptr, "cos"), nullptr);
  UnloadNativeLibrary(nullptr);
  EXPECT_EQ(GetNativeLibraryName("Wendmoor"), "libWendmoor.so");
}

}  // namespace
}  // namespace base
