#ifndef BASE_RAND_UTIL_H_
#define BASE_RAND_UTIL_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace base {

// Random numbers from the kernel (getrandom), fit for keys.
uint64_t RandUint64();
// Uniform in [min, max] (both included); min <= max.
int RandInt(int min, int max);
// Uniform in [0, range); range > 0.
uint64_t RandGenerator(uint64_t range);
// Uniform in [0, 1).
double RandDouble();
void RandBytes(void* output, size_t output_length);
std::string RandBytesAsString(size_t length);

}  // namespace base

#endif  // BASE_RAND_UTIL_H_
