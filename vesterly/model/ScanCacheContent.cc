/*
 * Stores file contents encrypted in the scan cache and reads them back, whole or as a range. On
 * the way in, one stream encrypts pieces from a source in place; they are appended directly or
 * through PieceWriter, and a trailer follows them. On the way out, that trailer is compared with
 * what the caller expects before anything is decrypted, and the plain pieces go to a sink. Both
 * directions must build the same owner bytes, since the keyed check covers them. DecryptBlob and
 * DecryptFileToBuffer stand apart: they take a bare IV and look for no trailer.
 */
#include "model/ScanCacheContent.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "base/logging.h"
#include "base/strings/utf_string_conversions.h"
#include "common/byte_buffer.h"
#include "model/ContentCipher.h"
#include "model/FileRecoverUtilBase.h"

namespace {

constexpr uint8_t kTrailerTag[4] = {'V', 'K', 'Q', 'C'};

// Lowest byte first whatever the machine's own order: 0x0102 is stored as 02 01 followed by six
// zero bytes.
void PutLe64(uint8_t* out, uint64_t value) {
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutLe32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLe32(const uint8_t* in) {
  return uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
}

uint64_t GetLe64(const uint8_t* in) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i)
    value = value << 8 | in[i];
  return value;
}

// A data file of an earlier layout: its contents carry no check, or one that
// does not bind them to their place and file, and share one IV; not read.
void TellOlderFormat(const FileRecoverUtilBase& cache) {
  // The exchange lets one thread alone see false, so the warning is logged once per run even when
  // several threads read at the same time.
  static std::atomic<bool> told{false};
  if (!told.exchange(true))
    LOG(WARNING) << "Scan data file of an older version is not read: "
                 << cache.GetFilePath().value();
}

// Offsets within the trailer. The tag fills bytes 0 to 3, and the content's length lies at 8,
// between the key and the record, where it is written and read with a literal 8.
constexpr uint32_t kTrailerKeyAt = 4;
constexpr uint32_t kTrailerRecordAt = 16;
constexpr uint32_t kTrailerIvAt = 24;
constexpr uint32_t kTrailerCheckAt = kTrailerIvAt + ContentCipher::kIvSize;

// Appends the pieces of one content to the cache on a thread of its own. A
// piece handed over stays untouched by the caller until Wait returns; the
// last piece is written before the object is gone.
class PieceWriter {
 public:
  explicit PieceWriter(FileRecoverUtilBase* cache)
      : cache_(cache), thread_([this] { Loop(); }) {}

  ~PieceWriter() {
    {
      // Loop tests pending_ before it obeys closing_, so a piece handed over just before
      // destruction is still written, and join returns only after that.
      std::lock_guard<std::mutex> hold(lock_);
      closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Waits until the piece handed over last is written; whether every piece
  // was.
  bool Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return !pending_; });
    return ok_;
  }

  // Keeps the pointer, not a copy, and overwrites the previous one unasked. Call Wait first, or a
  // piece not yet written would be lost.
  void Write(const uint8_t* bytes, size_t length) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      bytes_ = bytes;
      length_ = length;
      pending_ = true;
    }
    changed_.notify_all();
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      changed_.wait(hold, [this] { return pending_ || closing_; });
      if (!pending_)
        return;
      // The lock is dropped for the slow write so that the other methods can take it meanwhile.
      // bytes_ and length_ stay put because the caller calls Write again only after Wait has seen
      // pending_ cleared.
      hold.unlock();
      const bool written = cache_->AppendBlobChunk(bytes_, length_);
      hold.lock();
      // One failed piece keeps ok_ false for good, so a later Wait still reports it.
      ok_ = ok_ && written;
      pending_ = false;
      changed_.notify_all();
    }
  }

  FileRecoverUtilBase* cache_;
  std::mutex lock_;
  std::condition_variable changed_;
  const uint8_t* bytes_ = nullptr;
  size_t length_ = 0;
  bool pending_ = false;
  bool closing_ = false;
  bool ok_ = true;
  // Declared last so that the lock, the condition and the flags are initialised before Loop starts
  // using them.
  std::thread thread_;
};

// What a content's check binds it to beside its place and length: the scan,
// the record and the file's whole path (the folder's length first, so that no
// other split of the same text matches).
std::string OwnerBytes(const FileRecoverUtilBase::ScanId& scanId, uint64_t recordId,
                       const ContentPath& path) {
  std::string owner(reinterpret_cast<const char*>(scanId.data()), scanId.size());
  const std::string folder = ContentOwnerText(path.folder);
  uint8_t numbers[16];
  PutLe64(numbers, recordId);
  // Folder "ab" with name "c" and folder "a" with name "bc" both join to "abc", but the lengths 2
  // and 1 keep their owner bytes apart.
  PutLe64(numbers + 8, folder.size());
  owner.append(reinterpret_cast<const char*>(numbers), sizeof(numbers));
  return owner + folder + ContentOwnerText(path.name);
}

}  // namespace

std::string ContentOwnerText(base::StringPiece16 text) {
  std::string utf8 = base::UTF16ToUTF8(text);
  // The search resumes at the replacement's first byte, which is not NUL, so the loop moves on. A
  // NUL between two letters turns 3 bytes into 5.
  for (size_t at = utf8.find('\0'); at != std::string::npos; at = utf8.find('\0', at))
    utf8.replace(at, 1, "\xEF\xBF\xBD");
  return utf8;
}

StoredContent AppendEncryptedContent(FileRecoverUtilBase* cache,
                                     const ContentSource& source, const ContentPath& path,
                                     const ContentCipher* cipher,
                                     ContentStoreState* state) {
  const StoredContent none{FileRecoverUtilBase::kInvalidIndex, 0, 0};
  FileRecoverUtilBase::ScanId scanId;
  if (!cache || !source || !cache->GetScanId(&scanId))
    return none;
  if (!cipher)
    cipher = ContentCipher::Get();
  ContentStoreState own;
  if (!state)
    state = &own;
  // A stream is tied to the cipher that made it, so a state handed in with another cipher gets a
  // new one. Begin below starts it afresh for each content.
  if (!state->stream || state->streamCipher != cipher) {
    state->stream = cipher->NewEncryptStream();
    state->streamCipher = state->stream ? cipher : nullptr;
  }
  ContentCipher::EncryptStream* stream = state->stream.get();
  if (!stream)
    return none;
  // Taken before the first piece is read, because the identity is part of the owner bytes that
  // Begin needs.
  const uint64_t recordId = cache->TakeRecordId();
  stream->Begin(OwnerBytes(scanId, recordId, path));
  if (state->piece.size() < kContentChunkSize) {
    try {
      state->piece.resize(kContentChunkSize);
    } catch (const std::bad_alloc&) {
      return none;
    }
  }
  // The second buffer stays null, and next stays 0, as long as pieces are written on this thread.
  uint8_t* pieces[2] = {state->piece.data(), nullptr};
  int next = 0;

  bool begun = false;
  bool stored = true;
  uint64_t total = 0;
  int64_t place = FileRecoverUtilBase::kInvalidIndex;
  try {
    // Gone, its last piece written, before the blob is finished or cancelled.
    std::optional<PieceWriter> writer;
    for (;;) {
      uint8_t* buffer = pieces[next];
      const int64_t got = source(buffer, kContentChunkSize);
      if (got == 0)
        break;
      // A count above the capacity offered cannot be a valid piece and is handled like a read
      // failure.
      if (got < 0 || got > static_cast<int64_t>(kContentChunkSize)) {
        stored = false;
        break;
      }
      // The file is only touched once there is something to store.
      if (!begun) {
        if (!cache->BeginBlob())
          return none;
        begun = true;
        // The offset is noted now because the keyed check in the trailer has to include it before
        // the blob is finished.
        place = cache->BlobOffset();
      }
      const size_t length = static_cast<size_t>(got);
      total += length;
      // Tested on the running total, as the length is not known in advance. The limit leaves room
      // for the trailer within a 32-bit blob length.
      if (total > kMaxContentLength) {
        stored = false;
        break;
      }
      stream->Process(buffer, buffer, length);
      // Without memory for the second buffer or without a thread, writer stays empty and the piece
      // is appended right here. After a failed thread start pieces[1] is already set, so no
      // further attempt is made for this content; after a failed allocation the next full piece
      // tries again.
      if (!writer && !pieces[1] && length == kContentChunkSize) {
        // A long content: its writes go on beside the reading.
        try {
          state->spare.resize(kContentChunkSize);
          pieces[1] = state->spare.data();
          writer.emplace(cache);
        } catch (const std::bad_alloc&) {
        } catch (const std::system_error&) {
        }
      }
      if (writer) {
        // Waiting here does two jobs: it reports the previous piece's result and frees its buffer.
        // With buffer 0 being written, buffer 1 is filled; once the wait ends, buffer 1 is handed
        // over and next returns to 0, which is idle again.
        if (!writer->Wait()) {
          stored = false;
          break;
        }
        writer->Write(buffer, length);
        next ^= 1;
      } else if (!cache->AppendBlobChunk(buffer, length)) {
        stored = false;
        break;
      }
    }
    // The loop never waits for the piece it handed over last. Without this wait its failure would
    // go unnoticed and the trailer could be appended while that piece is still being written.
    if (writer && !writer->Wait())
      stored = false;
    if (stored && begun) {
      // The pieces are all written: the trailer goes behind them.
      uint8_t trailer[kContentTrailerSize] = {};
      std::memcpy(trailer, kTrailerTag, sizeof(kTrailerTag));
      PutLe32(trailer + kTrailerKeyAt, cipher->KeyId());
      PutLe64(trailer + 8, total);
      PutLe64(trailer + kTrailerRecordAt, recordId);
      std::memcpy(trailer + kTrailerIvAt, stream->iv(), ContentCipher::kIvSize);
      stream->Finish(total, static_cast<uint64_t>(place), trailer + kTrailerCheckAt);
      stored = cache->AppendBlobChunk(trailer, sizeof(trailer));
    }
  } catch (...) {
    cache->CancelBlob();
    throw;
  }
  if (!stored) {
    cache->CancelBlob();
    return none;
  }
  if (!begun)
    return none;
  uint64_t length = 0;
  const int64_t index = cache->FinishBlob(&length);
  // The check was computed for the offset noted at the start, so a blob reported anywhere else, or
  // with another length, could not be read back and counts as not stored.
  if (index == FileRecoverUtilBase::kInvalidIndex || index != place ||
      length != total + kContentTrailerSize)
    return none;
  return {index, static_cast<int64_t>(total), recordId};
}

ContentError CheckStoredContent(const FileRecoverUtilBase::DataReader& data,
                                const FileRecoverUtilBase::ScanId& scanId, int64_t offset,
                                uint64_t storedLength, uint64_t recordId, uint32_t keyId,
                                uint8_t* trailer) {
  // The order decides which error is told: format and scan come before the range, and the tag and
  // length before the key, so kOtherKey means that a content of this length does lie here.
  if (data.format() != FileRecoverUtilBase::kFormatCurrent)
    return ContentError::kOlderDataFile;
  if (data.scanId() != scanId)
    return ContentError::kOtherScan;
  if (storedLength == 0 || storedLength > kMaxContentLength)
    return ContentError::kSizesDisagree;
  if (offset < static_cast<int64_t>(FileRecoverUtilBase::kHeaderSize))
    return ContentError::kNotInDataFile;
  const uint64_t start = static_cast<uint64_t>(offset);
  const uint64_t span = storedLength + kContentTrailerSize;
  // Subtracting instead of adding avoids overflow. In a file of 1000 bytes with start 900, a span
  // of 200 exceeds the remaining 100 and is refused.
  if (start > data.size() || span > data.size() - start)
    return ContentError::kNotInDataFile;
  uint8_t own[kContentTrailerSize];
  if (!trailer)
    trailer = own;
  if (!data.Read(start + storedLength, trailer, kContentTrailerSize))
    return ContentError::kDataFileUnreadable;
  // The content's own trailer lies right behind it.
  if (std::memcmp(trailer, kTrailerTag, sizeof(kTrailerTag)) != 0 ||
      GetLe64(trailer + 8) != storedLength)
    return ContentError::kNotInDataFile;
  if (GetLe32(trailer + kTrailerKeyAt) != keyId)
    return ContentError::kOtherKey;
  if (GetLe64(trailer + kTrailerRecordAt) != recordId)
    return ContentError::kOtherRecord;
  return ContentError::kNone;
}

ContentError WithKey(ContentError error, const ContentCipher& cipher) {
  return error == ContentError::kOtherKey && !cipher.KeySaved() ? ContentError::kKeyNotKept
                                                                : error;
}

ContentError ReadDecryptedContent(const FileRecoverUtilBase& cache, int64_t offset,
                                  uint64_t storedLength, const ContentPath& path,
                                  uint64_t recordId, uint64_t from, uint64_t count,
                                  const PlainContentSink& sink, const ContentCipher* cipher) {
  if (!sink || count == 0)
    return ContentError::kNotWritten;
  if (!cipher)
    cipher = ContentCipher::Get();
  if (!cipher->HasKey())
    return ContentError::kNoKey;
  if (storedLength == 0 || storedLength > kMaxContentLength)
    return ContentError::kSizesDisagree;
  if (from >= storedLength)
    return ContentError::kNotInDataFile;
  FileRecoverUtilBase::ScanId scanId;
  // Identity 0 is what StoredContent carries when nothing was stored, so it names no content.
  if (!cache.GetScanId(&scanId) || recordId == 0)
    return ContentError::kNoIdentity;
  ContentError why = ContentError::kNone;
  std::unique_ptr<FileRecoverUtilBase::DataReader> data = cache.OpenData(&why);
  if (!data)
    return why;
  uint8_t trailer[kContentTrailerSize];
  why = WithKey(CheckStoredContent(*data, scanId, offset, storedLength, recordId,
                                   cipher->KeyId(), trailer),
                *cipher);
  if (why == ContentError::kOlderDataFile)
    TellOlderFormat(cache);
  if (why != ContentError::kNone)
    return why;
  const uint64_t start = static_cast<uint64_t>(offset);
  // The count is cut against what remains, so even the largest value cannot wrap: length 100, from
  // 90 and count 50 give an end of 100.
  const uint64_t end = from + std::min(count, storedLength - from);
  const bool whole = from == 0 && end == storedLength;

  // Decryption starts at the block that holds |from|, fed by the stored
  // block before it, or at the content's start from its own IV.
  constexpr uint64_t kBlock = ContentCipher::kBlockSize;
  // If a block had 16 bytes, from 37 would give pos 32: bytes 16 to 31 serve as feedback, and the
  // first 5 decrypted bytes are skipped before the sink.
  uint64_t pos = from - from % kBlock;
  uint8_t feedback[kBlock];
  if (pos > 0 && !data->Read(start + pos - kBlock, feedback, kBlock))
    return ContentError::kDataFileUnreadable;
  std::unique_ptr<ContentCipher::DecryptStream> stream =
      pos > 0 ? cipher->NewDecryptStreamWithin(feedback)
              : cipher->NewDecryptStream(trailer + kTrailerIvAt,
                                         OwnerBytes(scanId, recordId, path));
  if (!stream)
    return ContentError::kNoKey;

  std::vector<uint8_t> piece;
  try {
    piece.resize(static_cast<size_t>(
        std::min<uint64_t>(end - pos, kContentChunkSize)));
  } catch (const std::bad_alloc&) {
    return ContentError::kNotWritten;
  }
  while (pos < end) {
    // The buffer is smaller than kContentChunkSize only when a single pass covers the range, and
    // skip is above 0 in the first pass at most.
    const size_t length =
        static_cast<size_t>(std::min<uint64_t>(end - pos, piece.size()));
    if (!data->Read(start + pos, piece.data(), length))
      return ContentError::kDataFileUnreadable;
    stream->Process(piece.data(), piece.data(), length);
    const size_t skip = pos < from ? static_cast<size_t>(from - pos) : 0;
    if (!sink(piece.data() + skip, length - skip))
      return ContentError::kNotWritten;
    pos += length;
  }
  // A whole read starts at position 0, so its stream was made with the owner bytes Verify depends
  // on. The sink already has every piece by now, so the caller must drop them on kAltered.
  if (whole && !stream->Verify(storedLength, start, trailer + kTrailerCheckAt))
    return ContentError::kAltered;
  return ContentError::kNone;
}

int DecryptBlob(const uint8_t* iv, const uint8_t* bytes, uint32_t length, ByteBuffer* out) {
  if (!iv || !bytes || length == 0 || !out)
    return -1;
  return ContentCipher::Get()->Decrypt(iv, bytes, length, out) == 0 ? 0 : -1;
}

// A missing file gives 0 and leaves the buffer alone, but an existing empty one gives -1, since
// DecryptBlob refuses a length of 0. A symbolic link as the last path component fails to open and
// also gives -1.
int DecryptFileToBuffer(const base::FilePath& path, const uint8_t* iv, ByteBuffer* out) {
  int fd = open(path.value().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT ? 0 : -1;
  std::vector<uint8_t> bytes;
  struct stat st;
  // The size must fit the 32-bit length that DecryptBlob takes.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<uint64_t>(st.st_size) <=
                std::numeric_limits<uint32_t>::max();
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (ok && done < bytes.size()) {
      ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR)
        continue;
      // An end of file before the size fstat gave means the file shrank meanwhile, which counts as
      // a failure.
      if (got <= 0)
        ok = false;
      else
        done += static_cast<size_t>(got);
    }
  }
  close(fd);
  if (!ok)
    return -1;
  return DecryptBlob(iv, bytes.data(), static_cast<uint32_t>(bytes.size()), out);
}
