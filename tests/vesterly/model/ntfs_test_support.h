/*
 * Sets up the simulated machine for a test: it writes a machine.ini into the folder, points the
 * environment variable at it and makes the platform layer reload it.
 */
#ifndef TESTS_VESTERLY_MODEL_NTFS_TEST_SUPPORT_H_
#define TESTS_VESTERLY_MODEL_NTFS_TEST_SUPPORT_H_

#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "base/files/file_path.h"
#include "platform/storage/simulated_machine.h"

// Makes the simulated machine hold one drive backed by |image|, with volume
// D: spanning the whole image.
inline bool UseImageAsVolumeD(const base::FilePath& folder, const base::FilePath& image,
                              uint64_t size) {
  const std::string description = folder.Append(std::string_view("machine.ini")).value();
  std::ofstream out(description, std::ios::trunc);
  out << "[machine]\nsystem_drive = C\n\n[drive 0]\nimage = " << image.value()
      << "\n\n[volume D]\nextent = 0 0 " << size << "\n";
  out.close();
  // Checked after the close, so that a failed flush counts too; the file must be complete before
  // the reload reads it.
  if (!out) return false;
  setenv(plat::kMachineEnvironmentVariable, description.c_str(), 1);
  plat::ReloadMachineForTesting();
  return plat::IsSimulatedMachine() && plat::GetMachineError().empty();
}

#endif  // TESTS_VESTERLY_MODEL_NTFS_TEST_SUPPORT_H_
