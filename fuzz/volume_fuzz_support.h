#ifndef FUZZ_VOLUME_FUZZ_SUPPORT_H_
#define FUZZ_VOLUME_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

// Set-up shared by the targets that scan a whole volume image.
namespace fuzz {

// Makes the input the image |imageName| behind volume D: of a simulated
// machine and starts a fresh scan cache for it (held to 8 MiB, so a crafted
// volume that claims huge files cannot fill the disk). False when the input
// makes no volume (it is empty).
bool LoadVolumeImage(std::string_view imageName, const uint8_t* data, size_t size);

}  // namespace fuzz

#endif  // FUZZ_VOLUME_FUZZ_SUPPORT_H_
