#ifndef VESTERLY_MODEL_FILERECOVERUTILBASE_H_
#define VESTERLY_MODEL_FILERECOVERUTILBASE_H_

#include <cstddef>
#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "base/files/file_path.h"
#include "base/strings/string16.h"
#include "model/ContentError.h"

// Access to one scan data file: a 28-byte header ("VKQD", header size 28,
// the format, the scan's identity) followed by stored contents back to back. Offsets and
// lengths of the contents live only in the found-file records; how a content
// is laid out is ScanCacheContent's business.
//
// Appends (AppendBlob and the chunked Begin/Append/FinishBlob) come from one
// thread at a time; reads may come from any thread meanwhile. Appends keep the
// file open between contents as long as the same file is at the path (a file
// removed or replaced meanwhile is handled as on a first open); every read
// opens the file itself. Files are created 0600 (folders 0700) and given to
// the invoking user when we run elevated.
//
// Appends never eat into the margin of free space that the disk under the
// data file keeps (SpaceMargin): a write that would, or one that finds the
// disk full, fails, what was written of its content is given back, and the
// file tells so (TakeSpaceShort).
class FileRecoverUtilBase {
 public:
  // "Nothing stored" offset.
  static constexpr int64_t kInvalidIndex = -1;
  static constexpr uint32_t kHeaderSize = 28;
  // The format written into the header (32 bits at offset 8): contents each
  // with an IV of its own, the identity of their key and a check of the
  // scan, the record, its place, the file's folder and name, length and
  // bytes. Older versions wrote 0 (no checks), 1 (one IV for all, checks of
  // length and bytes alone), 2 (checks without the scan and the record) and
  // 3 (checks without the folder, no key identity); such files are not read.
  static constexpr uint32_t kFormatCurrent = 4;
  // A scan's random identity, kept in its data file's header (bytes 12 to
  // 27) and in the result files that name it.
  using ScanId = std::array<uint8_t, 16>;
  static constexpr uint32_t kScanIdAt = 12;

  FileRecoverUtilBase();
  virtual ~FileRecoverUtilBase();
  FileRecoverUtilBase(const FileRecoverUtilBase&) = delete;
  FileRecoverUtilBase& operator=(const FileRecoverUtilBase&) = delete;

  virtual bool Init();     // base: nothing, false
  virtual void Reset();    // Release, then Init
  virtual void Release();  // base: nothing

  // path = the scan cache folder of ProfileService joined with |name|.
  void SetFileName(const base::string16& name);
  // path = |folder| joined with |name|. A name that is not one plain file
  // name (empty, ".", "..", or holding '/' or '\\') leaves the path empty, so
  // every later operation fails.
  void SetFilePath(const base::FilePath& folder, const base::string16& name);
  base::FilePath GetFilePath() const;
  // The bare name of the data file; empty when there is none.
  base::string16 GetName() const;

  // The identity of the scan whose contents this file holds: drawn at random
  // for a new object; an imported file takes its result file's, or has none
  // (null) when the result file names none.
  bool GetScanId(ScanId* id) const;
  void SetScanId(const ScanId* id);
  // Identity of the next content stored (1, 2, ...): the one record it is
  // stored for. Called by the appending thread.
  uint64_t TakeRecordId() { return nextRecordId_++; }

  // Stores |length| bytes; returns their offset in the file, or kInvalidIndex
  // when they cannot be stored (no bytes or a write failure).
  int64_t AppendBlob(const uint8_t* bytes, uint32_t length);

  // Chunked form of AppendBlob for contents too large to hold in memory:
  // BeginBlob, AppendBlobChunk for each piece, then FinishBlob (the offset of
  // the whole content, or kInvalidIndex) or CancelBlob. A failed chunk makes
  // FinishBlob fail. A content longer than 4 GiB - 1 bytes cannot be stored.
  bool BeginBlob();
  bool AppendBlobChunk(const uint8_t* bytes, size_t length);
  int64_t FinishBlob(uint64_t* stored_length = nullptr);
  // Where the content begun by BeginBlob goes (FinishBlob's result when it
  // succeeds); kInvalidIndex when none is begun.
  int64_t BlobOffset() const {
    return blobOpen_ ? static_cast<int64_t>(writeOffset_) : kInvalidIndex;
  }
  void CancelBlob();

  // The data file opened for reading: checked once (a regular file with
  // the magic), then read in pieces.
  class DataReader {
   public:
    DataReader(int fd, uint64_t size, uint32_t format, const ScanId& scanId);
    ~DataReader();
    DataReader(const DataReader&) = delete;
    DataReader& operator=(const DataReader&) = delete;

    uint64_t size() const { return size_; }
    // From the header.
    uint32_t format() const { return format_; }
    const ScanId& scanId() const { return scanId_; }
    // |count| bytes at |at|; false for a range beyond the file or a failed
    // read.
    bool Read(uint64_t at, uint8_t* out, size_t count) const;

   private:
    int fd_;
    uint64_t size_;
    uint32_t format_;
    ScanId scanId_;
  };

  // Null, with the reason in |why| (kNoDataFile or kDataFileUnreadable),
  // when the file is missing or is not a data file. Never waits on what is
  // at the path.
  std::unique_ptr<DataReader> OpenData(ContentError* why = nullptr) const;

  // |length| bytes at |offset| in a new buffer, or null when the file
  // cannot be opened, the range does not lie within it behind the header
  // (checked before anything is allocated) or a read fails.
  std::unique_ptr<uint8_t[]> ReadBlob(int64_t offset, uint32_t length) const;

  // Bytes that a writer may still use on the disk under |path| and the
  // disk's size; false when unknown (writes are then not held back).
  using SpaceQuery =
      std::function<bool(const base::FilePath& path, uint64_t* available, uint64_t* total)>;
  // Replaces the reading of free space (tests); empty: the platform's.
  // Not while a content is being stored.
  void SetSpaceQuery(SpaceQuery query);
  // Free space that appends leave on a disk of |diskBytes| bytes: the larger
  // of 1 GiB and 5 % of it.
  static uint64_t SpaceMargin(uint64_t diskBytes);
  // Whether a write was refused for lack of space since the last call
  // (which clears it). Any thread.
  bool TakeSpaceShort() { return spaceShort_.exchange(false); }

  uint64_t GetWriteOffset() const { return writeOffset_; }
  // Lets tests reach large offsets without writing gigabytes.
  void SetWriteOffsetForTesting(uint64_t offset) { writeOffset_ = offset; }

 protected:
  // A new file: the next content starts after a new header.
  void RestartFile();

 private:
  // The descriptor to append with: the kept one while the same file is at
  // the path, else the file opened anew (created with its header when
  // missing). -1 when there is none.
  int OpenForAppend();
  // Opens or creates the file at |path| as OpenForAppend describes.
  int OpenFileForAppend(const base::FilePath& path);
  void CloseAppendFile();
  // Whether |length| more bytes leave the margin free under the append file.
  bool HasRoomFor(uint64_t length);
  // Writes to the append file; a full disk is told as a lack of space.
  bool WriteToAppendFile(const uint8_t* bytes, uint64_t length, uint64_t offset);
  // Gives back what a failed content wrote past the last stored one.
  void DropPartialContent();

  mutable std::mutex pathLock_;  // path_ may be renamed while workers read
  base::FilePath path_;
  ScanId scanId_{};      // guarded by pathLock_
  bool hasScanId_ = true;  // guarded by pathLock_
  uint64_t nextRecordId_ = 1;
  uint64_t writeOffset_ = 0;

  // The file appends go to, kept open, and which file it is.
  int appendFd_ = -1;
  std::string appendPath_;
  dev_t appendDevice_ = 0;
  ino_t appendInode_ = 0;

  // The content being stored by the chunked form.
  bool blobOpen_ = false;
  uint64_t blobLength_ = 0;
  bool blobFailed_ = false;

  SpaceQuery spaceQuery_;
  std::atomic<bool> spaceShort_{false};
  // Free space is read again once this much was written since the last
  // reading, or when a write needs more than that reading left.
  static constexpr uint64_t kSpaceReadEvery = uint64_t{16} << 20;
  // Room above the margin at the last reading, less what was written since.
  bool roomKnown_ = false;
  uint64_t room_ = 0;
  uint64_t writtenSinceReading_ = 0;
};

#endif  // VESTERLY_MODEL_FILERECOVERUTILBASE_H_
