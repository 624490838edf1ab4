#ifndef COMMON_STRING_HASH_H_
#define COMMON_STRING_HASH_H_

#include <stdint.h>

#include "base/strings/string16.h"

// Classic string hashes over the bytes of a NUL-terminated text (each byte
// taken as a signed char), or over the UTF-8 form of a wide string. The
// result has bit 31 cleared.
#define DECLARE_STRING_HASH(Name)            \
  int32_t Name(const char* text);            \
  int32_t Name(const base::string16& text);

DECLARE_STRING_HASH(SDBMHash)
DECLARE_STRING_HASH(RSHash)
DECLARE_STRING_HASH(JSHash)
DECLARE_STRING_HASH(PJWHash)
DECLARE_STRING_HASH(ELFHash)
DECLARE_STRING_HASH(BKDRHash)
DECLARE_STRING_HASH(DJBHash)
DECLARE_STRING_HASH(APHash)

#undef DECLARE_STRING_HASH

#endif  // COMMON_STRING_HASH_H_
