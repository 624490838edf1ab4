#include "dui/PreviewContent.h"

#include <algorithm>
#include <exception>

#include "common/byte_block.h"
#include "common/byte_buffer.h"
#include "model/RecoverFileInfo.h"

bool ReadPreviewContent(const RecoverFileInfo* file, int64_t limit, ByteBuffer* out) {
  if (!file || !out || file->dataSize <= 0 || file->dataSize > limit) return false;
  try {
    return file->GetData(out) && out->Size() > 0;
  } catch (const std::exception&) {
    out->Clear();
    return false;
  }
}

bool ReadPreviewHead(const RecoverFileInfo* file, uint64_t count, ByteBuffer* out) {
  if (!file || !out || file->dataSize <= 0 || count == 0) return false;
  try {
    return file->GetDataRange(0, count, out) && out->Size() > 0;
  } catch (const std::exception&) {
    out->Clear();
    return false;
  }
}

base::string16 DumpTextColumn(const uint8_t* data, size_t size, size_t maxChars) {
  // A row of 16 bytes gives 17 characters, so this many bytes are enough.
  const size_t needed = (maxChars / 17 + 1) * 16;
  const size_t count = std::min(size, needed);
  base::string16 text;
  if (!data || count == 0) return text;
  ByteBlock block(data, static_cast<uint32_t>(count), false);
  base::string16 offsets, hex;
  block.FormatHexDump(&offsets, &hex, &text);
  if (text.size() > maxChars) text.resize(maxChars);
  return text;
}
