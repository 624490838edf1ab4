#ifndef TOOLS_SCANPROBE_CONTENT_HASH_H_
#define TOOLS_SCANPROBE_CONTENT_HASH_H_

#include <string>

class RecoverFileInfo;

// SHA-256 of the file's stored content in lower-case hex, read and hashed
// piece by piece (any size in bounded memory); empty when there is none or
// it cannot be read whole.
std::string ContentHash(const RecoverFileInfo& file);

#endif  // TOOLS_SCANPROBE_CONTENT_HASH_H_
