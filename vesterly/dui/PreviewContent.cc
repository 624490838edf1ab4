/*
 * Reads stored file contents into a buffer for the previews and turns raw bytes into displayable
 * text. ReadPreviewContent checks the size limit and hands over to ReadPreviewRange, which does
 * the reading and undoes a partial one. PreviewText works apart from them on bytes already in
 * memory: it decodes, replaces control characters, cuts to the limit and reports how many bytes
 * were used.
 */
#include "dui/PreviewContent.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "base/strings/utf_string_conversions.h"
#include "common/byte_buffer.h"
#include "model/RecoverFileInfo.h"

ContentError KnownMissingContent(const RecoverFileInfo& file) {
  return file.dataSize > 0 ? file.MissingContent() : ContentError::kNone;
}

bool ReadPreviewContent(const RecoverFileInfo* file, int64_t limit, ByteBuffer* out,
                        ContentError* why) {
  if (why) *why = ContentError::kNone;
  if (!file || file->dataSize > limit) return false;
  // The largest count asks for everything from offset 0; the limit test above is what bounds the
  // size of the read.
  return ReadPreviewRange(file, 0, UINT64_MAX, out, why);
}

bool ReadPreviewRange(const RecoverFileInfo* file, uint64_t from, uint64_t count,
                      ByteBuffer* out, ContentError* why) {
  ContentError unused;
  // Pointing at a local lets the code below write the reason without testing for null.
  if (!why) why = &unused;
  *why = ContentError::kNone;
  if (!file || !out || file->dataSize <= 0 || count == 0) return false;
  // The buffer may already hold bytes. A failed read is cut back to this size, and a read that
  // adds nothing counts as false.
  const uint64_t before = out->Size();
  bool ok = false;
  try {
    ok = file->ReadData(from, count,
                        [out](const uint8_t* bytes, size_t n) { return out->Append(bytes, n); },
                        why);
  } catch (const std::exception&) {
    *why = ContentError::kNoKey;
  }
  if (!ok) out->Truncate(before);
  return ok && out->Size() > before;
}

namespace {

// The length of |bytes| without a UTF-8 sequence cut off at its end.
size_t WithoutCutCharacter(const uint8_t* bytes, size_t size) {
  size_t lead = size;
  for (size_t back = 1; back <= 3 && back <= size; ++back) {
    if ((bytes[size - back] & 0xC0) != 0x80) {
      lead = size - back;
      break;
    }
  }
  // No lead byte among the last three: the input is empty or ends in continuation bytes only, as a
  // complete four-byte character does (F0 9F 98 80), so nothing is cut.
  if (lead == size) return size;
  const uint8_t first = bytes[lead];
  // The lead byte tells the length of its sequence. For an end of E4 BD, the lead E4 needs 3 bytes
  // but only 2 are there, so the text stops before E4.
  const size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  return size - lead < needed ? lead : size;
}

}  // namespace

base::string16 PreviewText(const uint8_t* data, size_t size, size_t maxChars, bool endAtZero,
                           size_t* consumed) {
  base::string16 decoded;
  if (consumed) *consumed = 0;
  if (!data) return decoded;
  const size_t end = endAtZero ? std::find(data, data + size, 0) - data : size;
  const std::string_view bytes(reinterpret_cast<const char*>(data),
                               WithoutCutCharacter(data, end));
  decoded = base::UTF8ToUTF16(bytes);
  bool utf8 = true;
  if (decoded.find(u'\uFFFD') != base::string16::npos) {
    utf8 = false;
    decoded.clear();
    // Runs to end, not to the shortened length: with one character per byte no sequence can be cut
    // off.
    for (size_t i = 0; i < end; ++i) decoded.push_back(data[i]);
  }
  base::string16 text;
  text.reserve(std::min(decoded.size(), maxChars));
  size_t i = 0;
  for (; i < decoded.size() && text.size() < maxChars; ++i) {
    const char16_t c = decoded[i];
    if (c == u'\r') {
      // Stepping over the LF makes CR LF one break, while i still counts both for consumed.
      if (i + 1 < decoded.size() && decoded[i + 1] == u'\n') ++i;
      text.push_back(u'\n');
    } else if (c == u'\n') {
      text.push_back(c);
    } else if (c == u'\t') {
      // Can overshoot the limit: with maxChars 10 and 9 characters so far, the text grows to 13
      // and is cut to 10 after the loop.
      text.append(u"    ");
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      text.push_back(u'.');
    } else {
      text.push_back(c);
    }
  }
  if (consumed) {
    if (i == decoded.size()) {
      // A character cut off by the end is not shown.
      *consumed = utf8 ? bytes.size() : end;
    } else if (!utf8) {
      *consumed = i;
    } else {
      // The UTF-8 length of the characters shown (a pair of surrogates is
      // one four-byte character).
      for (size_t k = 0; k < i; ++k) {
        // Each half of a surrogate pair counts 2, so the pair gives its 4 bytes; U+00E9 gives 2
        // and U+4F60 gives 3.
        const char16_t c = decoded[k];
        *consumed += c < 0x80 ? 1 : c < 0x800 ? 2 : (c >= 0xD800 && c < 0xE000) ? 2 : 3;
      }
    }
  }
  if (text.size() > maxChars) text.resize(maxChars);
  // No half of a surrogate pair at the cut.
  if (!text.empty() && text.back() >= 0xD800 && text.back() < 0xDC00) text.pop_back();
  return text;
}
