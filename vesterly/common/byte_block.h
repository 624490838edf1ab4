#ifndef COMMON_BYTE_BLOCK_H_
#define COMMON_BYTE_BLOCK_H_

#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "base/native_library.h"
#include "base/strings/string16.h"

// A block of bytes that either owns a copy or borrows the caller's memory,
// with a size and a valid length (at most the size). A borrowing block must
// not outlive the memory it borrows; its bytes are never written.
class ByteBlock {
 public:
  ByteBlock() = default;
  ByteBlock(const void* data, uint32_t count, bool copy);

  // With |copy|: an owned copy; with a null |data|, an owned zeroed block
  // of |count| bytes with length 0. Without: borrows |data| (nothing for a
  // null pointer or a count of 0).
  void Assign(const void* data, uint32_t count, bool copy);
  void Clear();

  const uint8_t* Data() const;
  // Writable bytes of an owned block; null while the block borrows.
  uint8_t* MutableData();
  uint32_t Size() const { return size_; }
  uint32_t Length() const { return length_; }
  bool IsBorrowed() const { return borrowed_ != nullptr; }
  // Length = min(count, size).
  void SetLength(uint32_t count);

  // 0 when both lengths are 0; the length difference (clamped to int) when the
  // lengths differ; else -1/0/1 from the first differing byte (unsigned).
  int Compare(const ByteBlock& other) const;
  bool Less(const ByteBlock& other) const { return Compare(other) < 0; }

  // 0 past the length.
  uint8_t ByteAt(uint32_t index) const;
  // Null past the size.
  const uint8_t* PointerAt(uint32_t index) const;

  // A block borrowing the part at |offset|, both cut to this block's size.
  ByteBlock SubBlock(uint32_t offset, uint32_t count) const;

  // Appends the other block's valid bytes (a borrowing block first becomes
  // an owned copy of its own valid bytes). Returns the new length; 0 when
  // the other block is empty. Nothing changes (and the length is returned)
  // when the result would pass 4 GiB - 1.
  uint32_t AppendBlock(const ByteBlock& other);

  // Becomes an owned copy of resource |name| of |type| in |module| (from
  // plat::LoadModule). Returns its size; 0, leaving the block as it was,
  // when the resource is missing or empty.
  uint32_t LoadResource(const char16_t* name, const char16_t* type, base::NativeLibrary module);

  // Read up to |count| bytes (the whole size for 0 or more than the size)
  // at the absolute |offset| (no seek when negative). Returns the number
  // read, which becomes the length. A borrowing block is first replaced by
  // an owned zeroed block of the same size.
  uint32_t ReadFromStream(FILE* stream, uint32_t count, int64_t offset);
  uint32_t ReadFromHandle(int fd, uint32_t count, int64_t offset);

  // Fills an owned block from hexadecimal text (|raw|: each character's low
  // byte). Returns the byte count.
  uint32_t ParseHex(const char16_t* text, bool raw);

  // Appends the 16-byte-a-row dump in three columns: offsets ("%08llX  \n"),
  // hexadecimal (" XX" per byte, 52 characters a full row with its line
  // break) and text (printable bytes or '.', a blank before the ninth byte,
  // no line breaks). The offsets count from |base_offset|. Nothing for a
  // length of 0.
  void FormatHexDump(base::string16* offsets, base::string16* hex,
                     base::string16* text, uint64_t base_offset = 0) const;
  // Appends the dump as one text with |per_row| bytes a row (nothing for 0).
  void FormatHexDumpText(base::string16* out, uint64_t base_offset,
                         uint32_t per_row) const;

 private:
  void MakeOwned();

  std::vector<uint8_t> storage_;
  const uint8_t* borrowed_ = nullptr;
  uint32_t size_ = 0;
  uint32_t length_ = 0;
};

#endif  // COMMON_BYTE_BLOCK_H_
