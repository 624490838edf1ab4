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

// Reads only |count| bytes of the stored contents of |file| from the offset
// |from| (fewer at its end). False as ReadPreviewContent, whatever the
// file's size, and when |from| lies at or past the end.
bool ReadPreviewRange(const RecoverFileInfo* file, uint64_t from, uint64_t count,
                      ByteBuffer* out);

// The text of a file's bytes as the previews show it: UTF-8 when the bytes
// are UTF-8 (a last character cut off by the end of |data| is left out),
// else one character per byte; CR LF and CR become line breaks, a tab four
// blanks, other control characters dots; at most |maxChars| characters.
// With |endAtZero| the text ends at the first zero byte, else a zero byte
// is a dot too. |consumed| (may be null) gets how many bytes of |data| the
// text shows: up to the end of the text, less a character cut off by the end
// of |data| or by the limit.
base::string16 PreviewText(const uint8_t* data, size_t size, size_t maxChars, bool endAtZero,
                           size_t* consumed = nullptr);

#endif  // VESTERLY_DUI_PREVIEWCONTENT_H_
