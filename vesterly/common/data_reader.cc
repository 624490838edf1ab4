/*
 * Reads bytes from two kinds of source behind one interface, a regular file and a block in memory.
 * The file reader keeps its own position and a read-ahead cache and fetches with pread, so the
 * descriptor's own offset plays no part and a seek only assigns a number. Both seeks get their
 * base from OriginPosition and then differ: the file reader refuses a target out of range, the
 * block reader clamps it.
 */
#include "common/data_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "common/byte_block.h"

namespace {

constexpr size_t kReadAhead = 64 * 1024;

}  // namespace

FileDataReader::~FileDataReader() {
  Close();
}

void FileDataReader::Close() {
  if (handle_ >= 0)
    close(handle_);
  // Resetting everything lets Close run again, as the destructor does after an explicit Close, and
  // keeps old cached bytes from being served for the next file.
  handle_ = -1;
  position_ = 0;
  cache_.clear();
  cacheStart_ = 0;
}

bool FileDataReader::Open(const char16_t* path) {
  if (!path) {
    Close();
    return true;
  }
  return Open(base::FilePath::FromUTF16(path));
}

bool FileDataReader::Open(const base::FilePath& path) {
  Close();
  if (path.empty())
    return false;
  int fd = open(path.value().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat st;
  // The check is made on the descriptor, so it describes the very file that will be read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  handle_ = fd;
  return true;
}

uint32_t FileDataReader::Read(void* buffer, uint32_t length, uint32_t maximum) {
  if (!buffer || length == 0 || maximum == 0 || handle_ < 0)
    return 0;
  const uint32_t wanted = std::min(length, maximum);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  // Each turn either copies from the cache or refills it. Reading 100000 bytes from position 0
  // copies 65536, refills at 65536 and copies the other 34464. An empty cache has its end equal to
  // its start, so it leads to a refill.
  while (done < wanted) {
    const int64_t cache_end = cacheStart_ + static_cast<int64_t>(cache_.size());
    if (position_ >= cacheStart_ && position_ < cache_end) {
      size_t from = static_cast<size_t>(position_ - cacheStart_);
      size_t n = std::min<size_t>(wanted - done, cache_.size() - from);
      memcpy(out + done, cache_.data() + from, n);
      done += static_cast<uint32_t>(n);
      position_ += static_cast<int64_t>(n);
      continue;
    }
    cache_.resize(kReadAhead);
    ssize_t n;
    do {
      n = pread(handle_, cache_.data(), kReadAhead, static_cast<off_t>(position_));
    } while (n < 0 && errno == EINTR);
    cacheStart_ = position_;
    // At the end the cache becomes empty, so a later Read asks the file again and sees data
    // appended since.
    cache_.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (n <= 0)
      break;  // end of the file, or a read error taken as the end
  }
  return done;
}

// static
bool DataReader::OriginPosition(int origin, int64_t current, int64_t size,
                                int64_t* position) {
  switch (origin) {
    case kBegin:
      *position = 0;
      return true;
    case kCurrent:
      *position = current;
      return true;
    case kEnd:
      *position = size;
      return true;
    default:
      return false;
  }
}

int64_t FileDataReader::Seek(int64_t offset, int origin) {
  if (handle_ < 0)
    return 0;
  int64_t base_pos;
  // The file's size is asked only when the end is the origin.
  if (!OriginPosition(origin, position_, origin == kEnd ? Size() : 0, &base_pos))
    return 0;
  // The upper limit is tested before adding because signed overflow is undefined. A position past
  // the end is accepted; Read then returns 0 there.
  if ((offset > 0 && base_pos > std::numeric_limits<int64_t>::max() - offset) ||
      base_pos + offset < 0)
    return 0;
  position_ = base_pos + offset;
  return position_;
}

int64_t FileDataReader::Tell() {
  return Seek(0, kCurrent);
}

int64_t FileDataReader::Size() {
  struct stat st;
  if (handle_ < 0 || fstat(handle_, &st) != 0)
    return 0;
  return st.st_size;
}

void BinaryDataReader::Attach(const ByteBlock* block) {
  // Only the pointer is kept, so the block must outlive its use here.
  block_ = block;
  position_ = 0;
}

uint32_t BinaryDataReader::Read(void* buffer, uint32_t length,
                                uint32_t maximum) {
  if (!buffer || length == 0 || maximum == 0 || !block_ || block_->Size() == 0)
    return 0;
  const uint32_t size = block_->Size();
  if (position_ >= size)
    return 0;
  // position_ is below size at this point, so the subtraction cannot wrap.
  const uint32_t n = std::min({length, maximum, size - position_});
  memcpy(buffer, block_->Data() + position_, n);
  position_ += n;
  return n;
}

int64_t BinaryDataReader::Seek(int64_t offset, int origin) {
  const int64_t size = Size();
  int64_t base_pos;
  if (!OriginPosition(origin, position_, size, &base_pos))
    return position_;
  // The low half counts as signed: offset 4294967295 from position 10 means -1 and gives 9. The
  // sum is made in 64 bits, so the clamp sees its true value.
  const int64_t low = static_cast<int32_t>(static_cast<uint32_t>(offset));
  position_ = static_cast<uint32_t>(std::clamp<int64_t>(base_pos + low, 0, size));
  return position_;
}

int64_t BinaryDataReader::Tell() {
  return position_;
}

int64_t BinaryDataReader::Size() {
  return block_ ? block_->Size() : 0;
}
