#ifndef COMMON_DATA_READER_H_
#define COMMON_DATA_READER_H_

#include <stdint.h>

#include <vector>

#include "base/files/file_path.h"
#include "base/strings/string16.h"

class ByteBlock;

// A byte source with a 64-bit position.
class DataReader {
 public:
  enum Origin { kBegin = 0, kCurrent = 1, kEnd = 2 };

  virtual ~DataReader() = default;

  // Reads min(length, maximum) bytes at the position and advances it.
  // Returns the count read; 0 for a null buffer, a zero length or maximum,
  // or a source without data.
  virtual uint32_t Read(void* buffer, uint32_t length, uint32_t maximum) = 0;
  // Moves the position; returns the new one.
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  virtual int64_t Tell() = 0;
  // 0 without data.
  virtual int64_t Size() = 0;

 protected:
  // The position an origin stands for; false for an unknown origin.
  static bool OriginPosition(int origin, int64_t current, int64_t size,
                             int64_t* position);
};

// A file opened read-only. Only regular files open.
class FileDataReader : public DataReader {
 public:
  FileDataReader() = default;
  ~FileDataReader() override;
  FileDataReader(const FileDataReader&) = delete;
  FileDataReader& operator=(const FileDataReader&) = delete;

  // Closes any open file, then opens |path| (a null path only closes).
  // Returns whether a file is open afterwards (true for the null path).
  bool Open(const char16_t* path);
  bool Open(const base::FilePath& path);
  void Close();
  bool IsOpen() const { return handle_ >= 0; }

  uint32_t Read(void* buffer, uint32_t length, uint32_t maximum) override;
  // A seek to a negative position fails and returns 0.
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Tell() override;
  int64_t Size() override;

 private:
  int handle_ = -1;
  int64_t position_ = 0;
  // Read-ahead: |cache_| holds the bytes at |cacheStart_|.
  std::vector<uint8_t> cache_;
  int64_t cacheStart_ = 0;
};

// The bytes of a ByteBlock in memory (its size counts, not its length).
class BinaryDataReader : public DataReader {
 public:
  BinaryDataReader() = default;

  // Sets the block (may be null) and position 0.
  void Attach(const ByteBlock* block);

  uint32_t Read(void* buffer, uint32_t length, uint32_t maximum) override;
  // Uses the low 32 bits of |offset|; the result is kept within 0..size.
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Tell() override;
  int64_t Size() override;

 private:
  uint32_t position_ = 0;
  const ByteBlock* block_ = nullptr;
};

#endif  // COMMON_DATA_READER_H_
