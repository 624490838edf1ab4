// BMP headers of recovered pictures: the later header versions rewritten
// for the decoder keep the picture's fields, its colour table and its pixels.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/graphics/bmp_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::IsBmp32(data, size);
  std::vector<uint8_t> out;
  if (!plat::RewriteBmpHeader(data, size, &out)) {
    FUZZ_CHECK(out.empty());
    return 0;
  }
  FUZZ_CHECK(size >= 14 + 52 && out.size() >= 14 + 40);
  auto read32 = [](const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  };
  const uint32_t info_size = read32(data + 14);
  const uint32_t pixels_at = read32(data + 10);
  const uint32_t new_pixels_at = read32(out.data() + 10);
  FUZZ_CHECK(read32(out.data() + 14) == 40);
  FUZZ_CHECK(read32(out.data() + 2) == out.size());
  FUZZ_CHECK(pixels_at <= size && new_pixels_at <= out.size());
  // Width, height, planes and bit count are kept.
  FUZZ_CHECK(std::memcmp(out.data() + 18, data + 18, 12) == 0);
  // The pixels, and the colour table before them, are the same bytes.
  FUZZ_CHECK(out.size() - new_pixels_at == size - pixels_at);
  FUZZ_CHECK(std::memcmp(out.data() + new_pixels_at, data + pixels_at, size - pixels_at) == 0);
  const size_t table = pixels_at - 14 - info_size;
  FUZZ_CHECK(std::memcmp(out.data() + new_pixels_at - table, data + 14 + info_size, table) == 0);
  return 0;
}
