#ifndef VESTERLY_DUI_PREVIEWCONTENT_H_
#define VESTERLY_DUI_PREVIEWCONTENT_H_

#include <cstddef>
#include <cstdint>

#include "base/strings/string16.h"
#include "model/ContentError.h"

class ByteBuffer;
class RecoverFileInfo;

// What the previews say, over its reason, of a file whose content is not
// available.
inline constexpr const char16_t* kNoContentTitle = u"文件数据不可用";

// Why the previews cannot show |file|'s content without reading it: it has
// bytes but none were stored. kNone otherwise.
ContentError KnownMissingContent(const RecoverFileInfo& file);

// Reads the stored contents of |file| for a preview, only when its data size
// is at most |limit| bytes (the contents are read whole). False when the
// file is empty or larger, has no stored contents, or the read or the
// decryption fails (an exception counts as a failure, as when no key
// decrypts). |why| (may be null) gets the reason when the content could not
// be read, else kNone. Any thread.
bool ReadPreviewContent(const RecoverFileInfo* file, int64_t limit, ByteBuffer* out,
                        ContentError* why = nullptr);

// Reads only |count| bytes of the stored contents of |file| from the offset
// |from| (fewer at its end). False as ReadPreviewContent, whatever the
// file's size, and when |from| lies at or past the end.
bool ReadPreviewRange(const RecoverFileInfo* file, uint64_t from, uint64_t count,
                      ByteBuffer* out, ContentError* why = nullptr);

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
