#ifndef COMMON_DATLIBFILE_H_
#define COMMON_DATLIBFILE_H_

#include <stdint.h>

#include <array>

#include "base/files/file_path.h"
#include "common/DatLibContent.h"
#include "common/DatLibEncodeFileParam.h"

// The container file: an 80-byte little-endian header ("VKQD", header size,
// writer words, total size, payload offset and length, scramble method, key
// byte) followed by the payload, each byte combined with the key by XOR.

// Writes a container file. The file is written beside |path| under a
// temporary name and then replaces |path|, so a failure leaves an existing
// file as it was and no new file behind. The record's payload is not changed.
bool DatLibEncodeFile(const base::FilePath& path, const DatLibWriteRecord& record);

// Reads a container file into |content|. Every offset and length is checked
// against the file before anything is allocated. On failure |content| holds
// no payload.
bool DatLibDecodeFile(const base::FilePath& path, DatLibContent* content);

// DatLibDecodeFile, then the text: the payload up to its first 0 byte, read as UTF-8.
bool DatLibDecodeFileText(const base::FilePath& path, DatLibTextContent* content);

// The reader's header tests alone; |header| receives the 80 header bytes.
bool DatLibCheckFile(const base::FilePath& path,
                     std::array<uint8_t, kDatLibHeaderSize>* header);

// XOR of every byte with |key| (its own inverse).
void DatLibScramble(char* data, uint32_t length, uint8_t key);

#endif  // COMMON_DATLIBFILE_H_
