/*
 * Holds bytes that are either owned in a vector or borrowed through a pointer, and fills,
 * compares, joins and prints them. The vector and the borrowed pointer are never both in use, and
 * that is how the methods tell the two states apart. The size is the room and the length is the
 * valid part of it; reads and appends move the length within the room or enlarge both. Operations
 * that write first turn a borrowed block into an owned one.
 */
#include "common/byte_block.h"

#include <errno.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "platform/module_resource.h"

namespace {

const char16_t kHexDigits[] = u"0123456789ABCDEF";

void AppendHexByte(base::string16* out, uint8_t b) {
  out->push_back(kHexDigits[b >> 4]);
  out->push_back(kHexDigits[b & 0xF]);
}

// "%08llX  ": at least eight upper-case digits, then two blanks.
void AppendOffset(base::string16* out, uint64_t value) {
  // Sixteen digits hold any 64-bit value. They are produced lowest first and written out
  // backwards: 0x1A2 gives 2, A, 1, then five zeros are put in front, for "000001A2".
  char16_t digits[16];
  int n = 0;
  do {
    digits[n++] = kHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  for (int i = n; i < 8; ++i)
    out->push_back(u'0');
  while (n > 0)
    out->push_back(digits[--n]);
  out->append(u"  ");
}

char16_t Printable(uint8_t b) {
  return (b >= 0x20 && b <= 0x7E) ? static_cast<char16_t>(b) : u'.';
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9')
    return c - u'0';
  if (c >= u'A' && c <= u'F')
    return c - u'A' + 10;
  if (c >= u'a' && c <= u'f')
    return c - u'a' + 10;
  // Any other character counts as its low byte, so parsing has no failure result.
  return c & 0xFF;
}

}  // namespace

ByteBlock::ByteBlock(const void* data, uint32_t count, bool copy) {
  Assign(data, count, copy);
}

void ByteBlock::Assign(const void* data, uint32_t count, bool copy) {
  // The old bytes are dropped before the new ones are copied, so |data| must not point into this
  // block's own storage.
  storage_.clear();
  length_ = 0;
  size_ = count;
  if (copy) {
    borrowed_ = nullptr;
    if (count > 0)
      storage_.assign(count, 0);
    // Leaves the length at 0 while the size is |count|: room to be filled by a read, or through
    // MutableData followed by SetLength.
    if (!data)
      return;
    if (count > 0)
      memcpy(storage_.data(), data, count);
  } else if (!data || count == 0) {
    borrowed_ = nullptr;
    size_ = 0;
  } else {
    borrowed_ = static_cast<const uint8_t*>(data);
  }
  length_ = size_;
}

void ByteBlock::Clear() {
  // Swapping with an empty vector gives the memory back; clear() alone would keep the capacity.
  std::vector<uint8_t>().swap(storage_);
  borrowed_ = nullptr;
  size_ = 0;
  length_ = 0;
}

const uint8_t* ByteBlock::Data() const {
  return storage_.empty() ? borrowed_ : storage_.data();
}

uint8_t* ByteBlock::MutableData() {
  return storage_.empty() ? nullptr : storage_.data();
}

void ByteBlock::SetLength(uint32_t count) {
  length_ = std::min(count, size_);
}

int ByteBlock::Compare(const ByteBlock& other) const {
  if (length_ == 0 && other.length_ == 0)
    return 0;
  if (length_ != other.length_) {
    // Taken in 64 bits because a 32-bit difference could wrap: lengths 0 and 4294967295 differ by
    // -4294967295, which is clamped to the smallest int.
    int64_t diff = static_cast<int64_t>(length_) - other.length_;
    return static_cast<int>(std::clamp<int64_t>(
        diff, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  int r = memcmp(Data(), other.Data(), length_);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

uint8_t ByteBlock::ByteAt(uint32_t index) const {
  return index < length_ ? Data()[index] : 0;
}

const uint8_t* ByteBlock::PointerAt(uint32_t index) const {
  return index < size_ ? Data() + index : nullptr;
}

ByteBlock ByteBlock::SubBlock(uint32_t offset, uint32_t count) const {
  if (offset >= size_)
    return ByteBlock();
  // The offset is below the size here, so the subtraction cannot wrap: size 100, offset 90 and
  // count 20 give 10 bytes. The result's length is this count, even where it passes this block's
  // own length, and the view ends when this block's storage is changed or freed.
  count = std::min(count, size_ - offset);
  return ByteBlock(Data() + offset, count, false);
}

void ByteBlock::MakeOwned() {
  if (!borrowed_)
    return;
  // Only the valid bytes are copied, so the size shrinks to the length.
  storage_.assign(borrowed_, borrowed_ + length_);
  borrowed_ = nullptr;
  size_ = length_;
}

uint32_t ByteBlock::AppendBlock(const ByteBlock& other) {
  if (other.length_ == 0)
    return 0;
  const uint64_t new_length = static_cast<uint64_t>(length_) + other.length_;
  if (new_length > std::numeric_limits<uint32_t>::max())
    return length_;
  // Copied first: |other| may be this block or borrow from it.
  std::vector<uint8_t> bytes(other.Data(), other.Data() + other.length_);
  MakeOwned();
  // Spare room is used first. Otherwise the room grows by the whole appended count: size 10,
  // length 4 and 8 more bytes give size 18 and length 12. If that size would pass 32 bits, the
  // room is made just large enough.
  if (size_ - length_ < bytes.size()) {
    uint64_t new_size = static_cast<uint64_t>(size_) + bytes.size();
    if (new_size > std::numeric_limits<uint32_t>::max())
      new_size = new_length;
    storage_.resize(static_cast<size_t>(new_size), 0);
    size_ = static_cast<uint32_t>(new_size);
  }
  memcpy(storage_.data() + length_, bytes.data(), bytes.size());
  length_ = static_cast<uint32_t>(new_length);
  return length_;
}

uint32_t ByteBlock::LoadResource(const char16_t* name, const char16_t* type,
                                 base::NativeLibrary module) {
  plat::ModuleResourceBytes bytes;
  if (!plat::FindModuleResource(module, name, type, &bytes) || bytes.size == 0 ||
      bytes.size > std::numeric_limits<uint32_t>::max())
    return 0;
  Assign(bytes.data, static_cast<uint32_t>(bytes.size), true);
  return size_;
}

uint32_t ByteBlock::ReadFromStream(FILE* stream, uint32_t count,
                                   int64_t offset) {
  // Reset before the checks, so a failed read leaves no valid bytes. The size is the room to read
  // into and must have been set beforehand.
  length_ = 0;
  if (!stream || size_ == 0)
    return 0;
  if (borrowed_)
    Assign(nullptr, size_, true);
  const uint32_t wanted = (count == 0 || count > size_) ? size_ : count;
  if (offset >= 0 && fseeko(stream, static_cast<off_t>(offset), SEEK_SET) != 0)
    return 0;
  length_ = static_cast<uint32_t>(fread(storage_.data(), 1, wanted, stream));
  return length_;
}

uint32_t ByteBlock::ReadFromHandle(int fd, uint32_t count, int64_t offset) {
  length_ = 0;
  if (fd < 0 || size_ == 0)
    return 0;
  if (borrowed_)
    Assign(nullptr, size_, true);
  const uint32_t wanted = (count == 0 || count > size_) ? size_ : count;
  if (offset >= 0 && lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0)
    return 0;
  uint32_t done = 0;
  // read() may deliver less than asked, so it is repeated until the wanted count, the end or an
  // error. An interrupted call is retried, and bytes that arrived before an error are kept and
  // counted.
  while (done < wanted) {
    ssize_t n = read(fd, storage_.data() + done, wanted - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<uint32_t>(n);
  }
  length_ = done;
  return length_;
}

uint32_t ByteBlock::ParseHex(const char16_t* text, bool raw) {
  std::vector<uint8_t> bytes;
  if (text) {
    const char16_t* p = text;
    while (*p) {
      if (raw) {
        bytes.push_back(static_cast<uint8_t>(*p++ & 0xFF));
        continue;
      }
      if (*p == u'\t' || *p == u'\n' || *p == u'\r' || *p == u' ') {
        ++p;
        continue;
      }
      // Two digits make a byte, and blanks are skipped only ahead of the first one. A single digit
      // at the end stands for itself: "4A 4b 7" gives 4A, 4B, 07.
      int high = HexValue(*p++);
      if (!*p) {
        bytes.push_back(static_cast<uint8_t>(high));
        break;
      }
      int low = HexValue(*p++);
      bytes.push_back(static_cast<uint8_t>((high << 4) + low));
    }
  }
  if (bytes.size() > std::numeric_limits<uint32_t>::max())
    bytes.resize(std::numeric_limits<uint32_t>::max());
  Clear();
  storage_.swap(bytes);
  size_ = length_ = static_cast<uint32_t>(storage_.size());
  return size_;
}

void ByteBlock::FormatHexDump(base::string16* offsets, base::string16* hex,
                              base::string16* text, uint64_t base_offset) const {
  // Any of the three outputs may be null and is then left out.
  const uint8_t* data = Data();
  for (uint32_t row = 0; row < length_; row += 16) {
    const uint32_t count = std::min<uint32_t>(16, length_ - row);
    if (offsets) {
      AppendOffset(offsets, base_offset + row);
      offsets->push_back(u'\n');
    }
    if (hex) {
      for (uint32_t j = 0; j < 16; ++j) {
        hex->push_back(u' ');
        if (j < count)
          AppendHexByte(hex, data[row + j]);
        else
          hex->push_back(u' ');
      }
      hex->append(u"   \n");
    }
    if (text) {
      for (uint32_t j = 0; j < count; ++j) {
        if (j == 8)
          text->push_back(u' ');
        text->push_back(Printable(data[row + j]));
      }
    }
  }
}

void ByteBlock::FormatHexDumpText(base::string16* out, uint64_t base_offset,
                                  uint32_t per_row) const {
  if (!out || per_row == 0)
    return;
  const uint8_t* data = Data();
  const uint32_t half = per_row / 2;
  // Counted in 64 bits, so adding a large |per_row| cannot wrap the row start.
  for (uint64_t row = 0; row < length_; row += per_row) {
    const uint64_t count = std::min<uint64_t>(per_row, length_ - row);
    AppendOffset(out, base_offset + row);
    // A blank precedes every fourth byte and one more the middle byte, so 16 bytes take 32 + 4 + 1
    // = 37 characters. Missing bytes of a short last row become two blanks each, which keeps the
    // text column aligned.
    for (uint32_t j = 0; j < per_row; ++j) {
      if (j % 4 == 0)
        out->push_back(u' ');
      if (j == half)
        out->push_back(u' ');
      if (j < count)
        AppendHexByte(out, data[row + j]);
      else
        out->append(u"  ");
    }
    out->append(u"   ");
    for (uint32_t j = 0; j < count; ++j) {
      if (j == half)
        out->push_back(u' ');
      out->push_back(Printable(data[row + j]));
    }
    out->push_back(u'\n');
  }
}
