#ifndef VESTERLY_MODEL_SCANCACHECONTENT_H_
#define VESTERLY_MODEL_SCANCACHECONTENT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/files/file_path.h"
#include "base/strings/string16.h"
#include "model/ContentCipher.h"
#include "model/ContentError.h"
#include "model/FileRecoverUtilBase.h"

class ByteBuffer;

// Encrypted contents in the scan cache. The cipher's std::runtime_error
// ("Error encrypting" / "Error decrypting") passes through every function
// here: callers on worker threads catch std::exception (see ContentCipher).

// Size of the pieces in which AppendEncryptedContent reads and stores.
inline constexpr uint32_t kContentChunkSize = 1u << 20;

// Each stored content is its ciphertext followed by a trailer: "VKQC", the
// identity of the key it was sealed with (ContentCipher::KeyId, 32-bit
// little-endian), the content's length and the identity of the record it was
// stored for (64-bit little-endian each), the IV it was encrypted from (drawn
// for it alone) and its keyed check (ContentCipher::kCheckSize bytes), which
// binds the content to its place (the ciphertext's offset), to its scan (the
// data file's identity), to its record's identity and to its file's whole
// path (folder and name). A record's fileIndex is the ciphertext's offset,
// its zipedDataSize the content's length and its recordId the record's
// identity.
inline constexpr uint32_t kContentTrailerSize =
    24 + ContentCipher::kIvSize + ContentCipher::kCheckSize;
// Longest content whose ciphertext and trailer one stored blob holds.
inline constexpr uint64_t kMaxContentLength = 0xFFFFFFFFull - kContentTrailerSize;

// Reads the next piece of a content into |buffer|, at most |capacity| bytes.
// Returns the count, 0 at the end of the content, or -1 on a read failure.
using ContentSource = std::function<int64_t(uint8_t* buffer, uint32_t capacity)>;

// What AppendEncryptedContent keeps between the contents of one caller that
// stores many (a scan): the piece buffer and the keyed stream, so that
// neither is made again for every content. One state serves one cipher and
// its key as they were when the stream was made.
struct ContentStoreState {
  std::vector<uint8_t> piece;
  // The second piece of a long content: one is written while the next is
  // read and encrypted.
  std::vector<uint8_t> spare;
  std::unique_ptr<ContentCipher::EncryptStream> stream;
  const ContentCipher* streamCipher = nullptr;
};

// A text of the file a content belongs to as the result file keeps it and as
// the content's check binds it (UTF-8; a NUL, which would end the text there,
// as U+FFFD), so that a record read back from a result file still matches.
std::string ContentOwnerText(base::StringPiece16 text);

// The whole path of the file a content belongs to, as its record shows it
// (fileFullPath and fileName): both are bound by the content's check.
struct ContentPath {
  base::StringPiece16 folder;
  base::StringPiece16 name;
};

// Where a content was stored and for which record: fileIndex is
// FileRecoverUtilBase::kInvalidIndex, zipedDataSize and recordId 0 when
// nothing was stored.
struct StoredContent {
  int64_t fileIndex;
  int64_t zipedDataSize;
  uint64_t recordId;
};

// Reads the content of the file at |path| from |source| piece by piece,
// stores it for a new record of |cache|'s scan, encrypts it with |cipher|
// (the process-wide one when null) and stores it in |cache|, holding at most
// two pieces in memory: once a content fills a whole piece, each piece is
// written on a thread of its own while the next is read and encrypted, and
// |cache| is touched only from there until the content's last piece is
// written. The stored ciphertext is what one Encrypt of the whole content
// gives; the trailer follows it, its check taken in the same pass as the
// encryption. Nothing is stored for an empty content, one longer than
// kMaxContentLength, without a key or a scan identity, or when the source or
// a write fails.
// |state|, when given, is kept by the caller from one content to the next.
StoredContent AppendEncryptedContent(FileRecoverUtilBase* cache,
                                     const ContentSource& source, const ContentPath& path,
                                     const ContentCipher* cipher = nullptr,
                                     ContentStoreState* state = nullptr);

// Receives decrypted bytes piece by piece; returns false to stop.
using PlainContentSink = std::function<bool(const uint8_t* bytes, size_t length)>;

// Checks, without decrypting, that |data| holds a content of |storedLength|
// bytes at |offset| stored for the record |recordId| of the scan |scanId|
// and sealed with the key |keyId|: a data file of this version and of that
// scan, the range within it and the content's trailer right behind, of that
// length, key and record. kNone, or why not. The trailer goes to |trailer|
// (kContentTrailerSize bytes) when given. What it cannot tell (bytes altered
// in place, a content given to another file's path) the keyed check of a
// whole read does.
ContentError CheckStoredContent(const FileRecoverUtilBase::DataReader& data,
                                const FileRecoverUtilBase::ScanId& scanId, int64_t offset,
                                uint64_t storedLength, uint64_t recordId, uint32_t keyId,
                                uint8_t* trailer = nullptr);

// kOtherKey told as kKeyNotKept when |cipher|'s own key is not in the key
// file: the key changed because it could not be kept, not because the file
// was replaced.
ContentError WithKey(ContentError error, const ContentCipher& cipher);

// Reads the bytes [from, from + count) of the content of |storedLength|
// bytes stored at |offset| in |cache| for the record |recordId| of the file
// at |path| (cut at the content's end), decrypts them with |cipher| (the
// process-wide one when null) and hands them to |sink| in pieces of at most
// kContentChunkSize bytes, holding one piece in memory at a time; only the
// blocks of the range (and the trailer) are read. kNone, or why not: there
// is no key, the range starts at or beyond the content's end, the data file
// cannot be read, is of an older format or of another scan than |cache|
// names, the content there is not one of |storedLength| bytes of that record
// sealed with this key (CheckStoredContent), or |sink| returns false
// (kNotWritten). When the range is the whole content its keyed check is
// verified after the last piece: a failure then (kAltered) means that the
// pieces handed over are not the content of that record and path at that
// place.
ContentError ReadDecryptedContent(const FileRecoverUtilBase& cache, int64_t offset,
                                  uint64_t storedLength, const ContentPath& path,
                                  uint64_t recordId, uint64_t from, uint64_t count,
                                  const PlainContentSink& sink,
                                  const ContentCipher* cipher = nullptr);

// Decrypts |length| bytes encrypted from |iv| with the process-wide cipher
// (created if needed) and appends them to |out|: 0, or -1 for missing bytes
// or a failed decryption. Checks nothing.
int DecryptBlob(const uint8_t* iv, const uint8_t* bytes, uint32_t length, ByteBuffer* out);

// Reads a whole file and decrypts it the same way; 0 when the file does not
// exist, -1 when it cannot be read or decrypted.
int DecryptFileToBuffer(const base::FilePath& path, const uint8_t* iv, ByteBuffer* out);

#endif  // VESTERLY_MODEL_SCANCACHECONTENT_H_
