#include "base/rand_util.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace base {

void RandBytes(void* output, size_t output_length) {
  auto* p = static_cast<unsigned char*>(output);
  while (output_length > 0) {
    ssize_t n = getrandom(p, output_length, 0);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      std::abort();  // no kernel randomness: nothing safe to fall back on
    }
    p += n;
    output_length -= static_cast<size_t>(n);
  }
}

uint64_t RandUint64() {
  uint64_t value;
  RandBytes(&value, sizeof(value));
  return value;
}

uint64_t RandGenerator(uint64_t range) {
  if (range <= 1)
    return 0;
  // Reject the top 2^64 mod range values, which would make the modulo uneven.
  const uint64_t excess = (UINT64_MAX % range + 1) % range;
  const uint64_t limit = 0 - excess;  // 2^64 - excess
  uint64_t value;
  do {
    value = RandUint64();
  } while (excess != 0 && value >= limit);
  return value % range;
}

int RandInt(int min, int max) {
  if (min >= max)
    return min;
  uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
  return static_cast<int>(min + static_cast<int64_t>(RandGenerator(range)));
}

double RandDouble() {
  // 53 random bits make every double in [0, 1) of that spacing equally likely.
  return static_cast<double>(RandUint64() >> 11) * (1.0 / 9007199254740992.0);
}

std::string RandBytesAsString(size_t length) {
  std::string out(length, '\0');
  if (length)
    RandBytes(out.data(), length);
  return out;
}

}  // namespace base
