/*
 * Writes and reads container files. The writer builds the header, scrambles a copy of the payload
 * and moves a finished temporary file over the target. Both reading paths go through CheckHeader,
 * which holds the header's sizes against the real file size, so a false length cannot ask for more
 * memory than the file accounts for. The text reader builds on DatLibDecodeFile. The temporary
 * name counter is the only state shared between calls.
 */
#include "common/DatLibFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "common/string_encoding.h"

namespace {

constexpr uint8_t kMagic[4] = {'V', 'K', 'Q', 'D'};
constexpr uint32_t kMethodXor = 1;

// Byte offsets of 4-byte fields. Word A is stored after B, C and D, so the order differs from the
// record's. The last field ends at byte 51, and the writer leaves bytes 52 to 79 as 0.
enum HeaderField : size_t {
  kMagicAt = 0,
  kHeaderSizeAt = 4,
  kWordBAt = 8,
  kWordCAt = 12,
  kWordDAt = 16,
  kWordAAt = 20,
  kTotalSizeAt = 24,
  kWordEAt = 28,
  kWordFAt = 32,
  kPayloadOffsetAt = 36,
  kPayloadLengthAt = 40,
  kMethodAt = 44,
  kKeyAt = 48,
};

// Lowest byte first, whatever the machine's own order: 1000 (0x3E8) is stored as E8 03 00 00.
void PutU32(uint8_t* header, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Starts at the highest byte: E8 03 00 00 gives 0, 0, 3, then 3 * 256 + 232 = 1000.
uint32_t GetU32(const uint8_t* header, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | header[at + i];
  return value;
}

// write may take only part of the data, so the rest is offered again until nothing is left.
bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Fails when the file ends before |size| bytes; a short read is continued from the new offset.
bool ReadAllAt(int fd, void* data, size_t size, uint64_t offset) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

// The header tests of the reader on an open file. All arithmetic is 64-bit.
bool CheckHeader(int fd, std::array<uint8_t, kDatLibHeaderSize>* header,
                 uint64_t* offset, uint32_t* length) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const uint64_t file_size = static_cast<uint64_t>(st.st_size);
  if (file_size < kDatLibHeaderSize) return false;
  if (!ReadAllAt(fd, header->data(), kDatLibHeaderSize, 0)) return false;
  const uint8_t* h = header->data();
  if (std::memcmp(h + kMagicAt, kMagic, sizeof(kMagic)) != 0) return false;
  // Must match exactly, so a file that was cut short or had bytes added is refused.
  if (GetU32(h, kTotalSizeAt) != file_size) return false;
  const uint64_t payload_offset = GetU32(h, kPayloadOffsetAt);
  const uint64_t payload_length = GetU32(h, kPayloadLengthAt);
  // The payload lies behind the header, never within it.
  if (payload_offset < kDatLibHeaderSize || payload_offset > file_size) return false;
  // In a 100-byte file with the payload at 80, a length of 20 passes and 21 fails.
  if (payload_offset + payload_length > file_size) return false;
  *offset = payload_offset;
  *length = static_cast<uint32_t>(payload_length);
  return true;
}

}  // namespace

void DatLibScramble(char* data, uint32_t length, uint8_t key) {
  const char k = static_cast<char>(key);
  uint32_t i = 0;
  // Whole blocks of 32 first, then the rest: 70 bytes are two blocks and 6 single bytes. Both
  // callers here keep |length| at least 80 below the 32-bit limit, so i + 32 cannot wrap.
  for (; i + 32 <= length; i += 32) {
    for (uint32_t j = 0; j < 32; ++j) data[i + j] ^= k;
  }
  for (; i < length; ++i) data[i] ^= k;
}

bool DatLibEncodeFile(const base::FilePath& path, const DatLibWriteRecord& record) {
  if (path.empty() || (!record.payload && record.length != 0)) return false;
  // Keeps header plus payload within the 32-bit total size field.
  if (record.length > std::numeric_limits<uint32_t>::max() - kDatLibHeaderSize)
    return false;

  uint8_t header[kDatLibHeaderSize] = {};
  std::memcpy(header + kMagicAt, kMagic, sizeof(kMagic));
  PutU32(header, kHeaderSizeAt, kDatLibHeaderSize);
  PutU32(header, kWordBAt, record.wordB);
  PutU32(header, kWordCAt, record.wordC);
  PutU32(header, kWordDAt, record.wordD);
  PutU32(header, kWordAAt, record.wordA);
  PutU32(header, kTotalSizeAt, kDatLibHeaderSize + record.length);
  PutU32(header, kWordEAt, record.wordE);
  PutU32(header, kWordFAt, record.wordF);
  PutU32(header, kPayloadOffsetAt, kDatLibHeaderSize);
  PutU32(header, kPayloadLengthAt, record.length);
  PutU32(header, kMethodAt, kMethodXor);
  PutU32(header, kKeyAt, record.key);

  // Scramble a copy, so the caller's payload stays as it is.
  std::string payload(record.payload ? record.payload : "", record.length);
  DatLibScramble(payload.data(), record.length, record.key);

  // The process id tells processes apart and the counter tells calls within one process apart, so
  // parallel writers of one path use different temporary files.
  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = path.value() + "." + std::to_string(getpid()) + "." +
           std::to_string(counter++) + ".tmp";
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try; other errors would come back with the next
    // name too.
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // The data is forced to disk before the rename, so that after a crash the final name does not
  // stand for unwritten content.
  bool ok = WriteAll(fd, header, sizeof(header)) &&
            WriteAll(fd, payload.data(), payload.size()) && fsync(fd) == 0;
  // close stands first so that it runs even after a failed write, and its own error counts as
  // well.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.value().c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

// The scramble method is not tested here, so a file can pass this and still be refused by
// DatLibDecodeFile.
bool DatLibCheckFile(const base::FilePath& path,
                     std::array<uint8_t, kDatLibHeaderSize>* header) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer; CheckHeader then refuses it
  // as no regular file.
  int fd = open(path.value().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  uint64_t offset = 0;
  uint32_t length = 0;
  bool ok = CheckHeader(fd, header, &offset, &length);
  close(fd);
  return ok;
}

bool DatLibDecodeFile(const base::FilePath& path, DatLibContent* content) {
  if (!content) return false;
  content->ResetPayload();
  int fd = open(path.value().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  uint64_t offset = 0;
  uint32_t length = 0;
  bool ok = CheckHeader(fd, &content->header(), &offset, &length) &&
            GetU32(content->header().data(), kMethodAt) == kMethodXor;
  char* payload = nullptr;
  if (ok) {
    // One byte more for the closing 0. When memory runs out, nothrow turns that into a plain
    // false.
    payload = new (std::nothrow) char[static_cast<size_t>(length) + 1];
    ok = payload && ReadAllAt(fd, payload, length, offset);
  }
  close(fd);
  if (!ok) {
    delete[] payload;
    return false;
  }
  // The key field is little-endian, so its first byte is the key.
  DatLibScramble(payload, length, content->header()[kKeyAt]);
  payload[length] = '\0';
  content->SetPayload(payload, length);
  return true;
}

bool DatLibDecodeFileText(const base::FilePath& path, DatLibTextContent* content) {
  if (!content) return false;
  // Cleared first, so a failed read does not leave the text of an earlier file.
  content->set_text(base::string16());
  if (!DatLibDecodeFile(path, content)) return false;
  // Even an empty payload has its closing 0 byte, so the pointer is not null here.
  content->set_text(Utf8ToWide(content->payload()));
  return true;
}
