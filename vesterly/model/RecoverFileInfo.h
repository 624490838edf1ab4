#ifndef VESTERLY_MODEL_RECOVERFILEINFO_H_
#define VESTERLY_MODEL_RECOVERFILEINFO_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/strings/string16.h"
#include "model/ContentError.h"

class ByteBuffer;
class FileRecoverUtilBase;

// One directory of a found file's folder chain, from the volume root down.
struct PathChainEntry {
  uint32_t parentRecord = 0;  // low 32 bits of this directory's parent record
  base::string16 dirLabel;    // own name; empty in the entry nearest the file
  uint32_t dirRecord = 0;     // low 32 bits of this directory's own record
  base::string16 dirName;     // own name
};

// A file found by a scan or read back from a result file. Times are FILETIME
// values (100 ns since 1601-01-01).
class RecoverFileInfo {
 public:
  static constexpr int64_t kNoFileIndex = -1;

  RecoverFileInfo();
  ~RecoverFileInfo();

  // Appends the decrypted stored content to |out|. False when nothing was
  // stored, the file is empty, the stored length is not the file's size, the
  // data file cannot be read, or the content is not the one stored at
  // fileIndex for this record (its length, key, record or check differ: the
  // check binds the record's folder and name); |out| is
  // then left as it was. A cipher exception passes to the caller.
  bool GetData(ByteBuffer* out) const;
  // The same for the bytes [offset, offset + length) of the content only (cut
  // at its end), reading no more of the data file than they need. False also
  // for an offset at or beyond the content's end.
  bool GetDataRange(uint64_t offset, uint64_t length, ByteBuffer* out) const;
  // Hands the decrypted bytes [offset, offset + length) of the content to
  // |sink| piece by piece, holding one piece in memory; false as
  // GetDataRange, or when |sink| returns false (the pieces before were handed
  // over). |why|, when given, is set to the reason of a failure. A cipher
  // exception passes to the caller.
  bool ReadData(uint64_t offset, uint64_t length,
                const std::function<bool(const uint8_t*, size_t)>& sink,
                ContentError* why = nullptr) const;

  // Why the record has no stored content (kNotStored unless an import told
  // another reason); kNone when it has some.
  ContentError MissingContent() const;

  // The data file that holds the stored content: this run's scan cache, or
  // for an imported record (dataSource 1) its import's file (dataFile), or
  // the last imported one when it has none.
  const FileRecoverUtilBase* GetDataFile() const;

  int32_t dataSource;  // 1: imported data file; anything else: this run's cache
  base::string16 partitionName;
  uint64_t creationTime;
  uint64_t changeTime;
  uint64_t lastWriteTime;
  uint64_t lastAccessTime;
  int64_t allocatedSize;
  int64_t dataSize;
  uint32_t fileAttributes;
  base::string16 fileName;
  base::string16 fileFullPath;  // folders, each followed by '\'
  base::string16 fileExt;
  int64_t curDirectoryFileReferenceNumber;  // -1 when none
  base::string16 parentName;
  std::vector<PathChainEntry> pathChain;
  int64_t zipedDataSize;  // stored length
  int64_t fileIndex;      // stored offset, kNoFileIndex when none
  // The identity the content was stored for (0: none); with the data file's
  // scan identity it is what the content's check binds it to.
  uint64_t recordId;
  // Why a record without content has none, when it is not kNotStored (an
  // import found its content missing or not its own).
  ContentError contentError;
  // Imported records: the data file of their own import; not owned.
  const FileRecoverUtilBase* dataFile;
};

#endif  // VESTERLY_MODEL_RECOVERFILEINFO_H_
