#ifndef VESTERLY_DUI_PREVIEWCONTENT_H_
#define VESTERLY_DUI_PREVIEWCONTENT_H_

#include <cstddef>
#include <cstdint>

#include "base/strings/string16.h"

class ByteBuffer;
class RecoverFileInfo;

// Reads the stored contents of |file| for a preview, only when its data size
// is at most |limit| bytes (the contents are read whole). False when the
// file is larger, has no stored contents, or the read or the decryption
// fails (an exception counts as a failure). Any thread.
bool ReadPreviewContent(const RecoverFileInfo* file, int64_t limit, ByteBuffer* out);

// Reads only the first |count| bytes of the stored contents of |file| (fewer
// when it is shorter). False as ReadPreviewContent, whatever the file's size.
bool ReadPreviewHead(const RecoverFileInfo* file, uint64_t count, ByteBuffer* out);

// The text column of the hex dump of the first bytes of |data|, cut to
// |maxChars| characters.
base::string16 DumpTextColumn(const uint8_t* data, size_t size, size_t maxChars);

#endif  // VESTERLY_DUI_PREVIEWCONTENT_H_
