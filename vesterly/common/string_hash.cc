/*
 * Computes eight string hashes that share one frame. Each loop runs over the bytes up to the NUL
 * in wrapping unsigned 32-bit arithmetic, taking them through Byte, and Finish then makes the
 * result non-negative. The macro at the end wraps every loop in a narrow and a wide overload.
 */
#include "common/string_hash.h"

#include <string>

#include "common/string_encoding.h"

namespace {

// Each byte enters as a signed char, widened to 32 bits.
uint32_t Byte(const char* p) {
  // Sign extension changes the hash of non-ASCII text: 0xE9 enters as 0xFFFFFFE9, so adding it
  // subtracts 23.
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
}

int32_t Finish(uint32_t h) {
  return static_cast<int32_t>(h & 0x7FFFFFFFu);
}

uint32_t Sdbm(const char* s) {
  uint32_t h = 0;
  for (; *s; ++s)
    h = h * 65599u + Byte(s);
  return h;
}

uint32_t Rs(const char* s) {
  uint32_t h = 0;
  uint32_t a = 63689;
  for (; *s; ++s) {
    h = h * a + Byte(s);
    // The multiplier changes after each byte, so a byte's weight depends on its position.
    a *= 378551u;
  }
  return h;
}

uint32_t Js(const char* s) {
  uint32_t h = 1315423911u;
  for (; *s; ++s)
    h ^= (h << 5) + Byte(s) + (h >> 2);
  return h;
}

uint32_t Pjw(const char* s) {
  uint32_t h = 0;
  for (; *s; ++s) {
    h = (h << 4) + Byte(s);
    // The top four bits are folded into bits 4 to 7 and then cleared, so |h| stays below 2^28
    // between bytes.
    uint32_t t = h & 0xF0000000u;
    if (t != 0)
      h = (h ^ (t >> 24)) & 0x0FFFFFFFu;
  }
  return h;
}

uint32_t Elf(const char* s) {
  uint32_t h = 0;
  for (; *s; ++s) {
    h = (h << 4) + Byte(s);
    uint32_t t = h & 0xF0000000u;
    if (t != 0)
      h ^= t >> 24;
    // |t| holds exactly the top bits that are set, so this clears all four, and the result equals
    // Pjw's.
    h &= ~t;
  }
  return h;
}

uint32_t Bkdr(const char* s) {
  uint32_t h = 0;
  for (; *s; ++s)
    h = h * 131u + Byte(s);
  return h;
}

uint32_t Djb(const char* s) {
  uint32_t h = 5381;
  for (; *s; ++s)
    h = h * 33u + Byte(s);
  return h;
}

uint32_t Ap(const char* s) {
  uint32_t h = 0;
  for (uint32_t i = 0; *s; ++s, ++i) {
    if ((i & 1) == 0)
      h ^= (h << 7) ^ Byte(s) ^ (h >> 3);
    else
      h ^= ~((h << 11) ^ Byte(s) ^ (h >> 5));
  }
  return h;
}

}  // namespace

// Null hashes to 0, but an empty text gives the start value, such as 5381 for DJBHash. A wide text
// is hashed up to its first NUL, where WideToUtf8 stops.
#define DEFINE_STRING_HASH(Name, Impl)                \
  int32_t Name(const char* text) {                    \
    return text ? Finish(Impl(text)) : 0;             \
  }                                                   \
  int32_t Name(const base::string16& text) {          \
    return Finish(Impl(WideToUtf8(text).c_str()));    \
  }

DEFINE_STRING_HASH(SDBMHash, Sdbm)
DEFINE_STRING_HASH(RSHash, Rs)
DEFINE_STRING_HASH(JSHash, Js)
DEFINE_STRING_HASH(PJWHash, Pjw)
DEFINE_STRING_HASH(ELFHash, Elf)
DEFINE_STRING_HASH(BKDRHash, Bkdr)
DEFINE_STRING_HASH(DJBHash, Djb)
DEFINE_STRING_HASH(APHash, Ap)
