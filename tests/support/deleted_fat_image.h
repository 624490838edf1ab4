#ifndef TESTS_SUPPORT_DELETED_FAT_IMAGE_H_
#define TESTS_SUPPORT_DELETED_FAT_IMAGE_H_

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace test_support {

// The bytes of deleted file |n| of MakeImageOfDeletedFiles.
inline std::vector<uint8_t> DeletedFileBytes(size_t size, int n) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<uint8_t>(n * 31 + i * 7 + i / 4093);
  return bytes;
}

// The name of deleted file |n| of MakeImageOfDeletedFiles.
inline std::string DeletedFileName(int n) {
  return "deleted file " + std::to_string(n) + ".bin";
}

// Makes |image| a 16 MiB FAT16 volume (mkfs.fat, mtools) in whose root
// |count| files of |size| bytes were written one after another and then
// deleted. False when the tools are missing or fail.
inline bool MakeImageOfDeletedFiles(const std::filesystem::path& image, int count, size_t size) {
  std::filesystem::remove(image);
  if (RunProgram({"mkfs.fat", "-C", "-F", "16", "-S", "512", image.string(), "16384"}, nullptr,
                 StandardError::kDiscard) != 0)
    return false;
  const std::filesystem::path scratch = image.string() + ".file";
  for (int n = 0; n < count; ++n) {
    const std::vector<uint8_t> bytes = DeletedFileBytes(size, n);
    std::ofstream(scratch, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (RunProgram({"env", "MTOOLS_SKIP_CHECK=1", "mcopy", "-i", image.string(), scratch.string(),
                    "::/" + DeletedFileName(n)},
                   nullptr, StandardError::kDiscard) != 0)
      return false;
  }
  std::filesystem::remove(scratch);
  for (int n = 0; n < count; ++n) {
    if (RunProgram({"env", "MTOOLS_SKIP_CHECK=1", "mdel", "-i", image.string(),
                    "::/" + DeletedFileName(n)},
                   nullptr, StandardError::kDiscard) != 0)
      return false;
  }
  return true;
}

}  // namespace test_support

#endif  // TESTS_SUPPORT_DELETED_FAT_IMAGE_H_
