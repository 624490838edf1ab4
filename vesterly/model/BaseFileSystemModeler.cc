/*
 * Does the volume reading, content storing and path building that file-system readers share. Open
 * learns the sector size, and the sector and cluster reads turn their numbers into byte offsets
 * with it and end in ReadVolume. For a found file, ReportFoundFile builds the folder path, lets
 * StoreContent pull the bytes through an ExtentReader into the encrypted store, then hands the
 * record to the callback. Extract later takes the stored content back out and writes it to a new
 * file. Everything shares one volume handle, which this object owns.
 */
#include "model/BaseFileSystemModeler.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <unordered_set>

#include "base/files/file_path.h"
#include "base/files/file_util.h"
#include "base/le_bytes.h"
#include "base/logging.h"
#include "base/strings/utf_string_conversions.h"
#include "base/synchronization/waitable_event.h"
#include "model/NtfsFile.h"
#include "model/PartitionerManager.h"
#include "model/RecordStoreFile.h"
#include "model/RestoreFileUtil.h"
#include "model/ScanCacheContent.h"
#include "platform/special_folders.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/ioctl_layouts.h"

namespace {

// Hands out a file's bytes piece by piece from its extent list.
class ExtentReader {
 public:
  // |scratch| holds clusters that are only partly wanted; the caller may
  // keep it from one file to the next. A set |stop| ends the reading before
  // the next piece.
  ExtentReader(BaseFileSystemModeler* modeler, const ExtentList& list,
               uint32_t clusterBytes, std::vector<uint8_t>* scratch,
               const std::atomic<uint32_t>* stop = nullptr)
      : modeler_(modeler),
        list_(list),
        clusterBytes_(clusterBytes),
        stop_(stop),
        buffer_(scratch ? *scratch : ownBuffer_) {}

  // Up to |capacity| next bytes into |out|; the count, 0 at the end, -1
  // when a cluster cannot be read or the stop flag is set.
  int64_t Next(uint8_t* out, uint32_t capacity) {
    // A stop and an unreadable cluster both give -1; stopped() tells them apart, and StoreContent
    // depends on that.
    if (stop_ && stop_->load(std::memory_order_relaxed) != 0) {
      stopped_ = true;
      return -1;
    }
    // Cannot wrap below zero: pos_ grows by at most what was left.
    uint64_t left = list_.size - pos_;
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, capacity));
    if (n == 0) return 0;
    if (list_.resident)
      CopyResident(out, n);
    else if (!CopyClusters(out, n))
      return -1;
    pos_ += n;
    return n;
  }

  bool stopped() const { return stopped_; }

 private:
  void CopyResident(uint8_t* out, uint32_t n) {
    // Resident data shorter than the file's size is padded with zeros. With size 10 and
    // residentLength 6, bytes 6 to 9 come out as 0.
    std::memset(out, 0, n);
    if (pos_ < list_.residentLength) {
      uint64_t have = std::min<uint64_t>(list_.residentLength - pos_, n);
      std::memcpy(out, list_.resident + pos_, have);
    }
  }

  bool CopyClusters(uint8_t* out, uint32_t n) {
    // Zeroing first means that sparse clusters and bytes past the listed clusters need no further
    // writing.
    std::memset(out, 0, n);
    if (clusterBytes_ == 0) return true;
    const uint64_t c = clusterBytes_;
    // The content may begin inside the first listed cluster, so cluster positions count from
    // startOffset while pos_ counts from the file's first byte.
    uint64_t logical = uint64_t{list_.startOffset} + pos_;
    uint32_t done = 0;
    while (done < n) {
      uint64_t index = logical / c;
      uint64_t within = logical % c;
      if (index >= list_.count) break;  // past the listed clusters: zeros
      // Consecutive clusters covering the bytes still wanted.
      uint64_t wanted = (within + (n - done) + c - 1) / c;
      // Neighbouring clusters are merged into one read. With 4096-byte clusters, logical 5000 and
      // 10000 bytes wanted, index is 1, within is 904 and wanted is 3. If clusters 1 to 3 of the
      // list are 70, 71, 90, span becomes 2 and take is 2 * 4096 - 904 = 7288; the next turn reads
      // the other 2712 bytes from cluster 90.
      uint64_t first = list_.clusters[index];
      uint64_t span = 1;
      if (first != ExtentList::kSparseCluster) {
        while (span < wanted && index + span < list_.count &&
               list_.clusters[index + span] == first + span)
          ++span;
      }
      uint64_t take = std::min<uint64_t>(span * c - within, n - done);
      // A sparse cluster has nothing on the volume: the position moves on and the zeros stay.
      if (first != ExtentList::kSparseCluster &&
          !ReadSpan(first, static_cast<uint32_t>(span), within, out + done,
                    static_cast<uint32_t>(take)))
        return false;
      done += static_cast<uint32_t>(take);
      logical += take;
    }
    return true;
  }

  // Copies |take| bytes from |within| of |span| clusters at |cluster|.
  bool ReadSpan(uint64_t cluster, uint32_t span, uint64_t within, uint8_t* out,
                uint32_t take) {
    const uint64_t c = clusterBytes_;
    // Whole clusters go straight to |out|.
    if (within == 0 && take == span * c) return modeler_->ReadClusters(cluster, span, out);
    // Grows but does not shrink, so a scratch buffer kept by the caller is soon large enough for
    // later files.
    if (buffer_.size() < span * c) buffer_.resize(span * c);
    if (!modeler_->ReadClusters(cluster, span, buffer_.data())) return false;
    std::memcpy(out, buffer_.data() + within, take);
    return true;
  }

  BaseFileSystemModeler* modeler_;
  // Held by reference: the list must outlive the reader.
  const ExtentList& list_;
  uint32_t clusterBytes_;
  const std::atomic<uint32_t>* stop_;
  bool stopped_ = false;
  uint64_t pos_ = 0;
  std::vector<uint8_t> ownBuffer_;
  // Refers to the caller's scratch buffer, or to ownBuffer_ when none was given.
  std::vector<uint8_t>& buffer_;
};

}  // namespace

// Returns the text from the last dot on, dot included. A later space or backslash cancels the dot:
// "photo.tar.gz" gives ".gz", "a.b c" gives an empty string and "name." gives ".".
base::string16 FindFileExtension(const base::string16& name) {
  size_t dot = base::string16::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == u'.')
      dot = i;
    else if (name[i] == u' ' || name[i] == u'\\')
      dot = base::string16::npos;
  }
  return dot == base::string16::npos ? base::string16() : name.substr(dot);
}

// Takes the handle over; Close or the destructor closes it.
BaseFileSystemModeler::BaseFileSystemModeler(plat::HANDLE volume)
    : volume_(volume) {}

BaseFileSystemModeler::~BaseFileSystemModeler() {
  if (volume_ != plat::INVALID_HANDLE_VALUE) plat::CloseHandle(volume_);
}

// Returns 1 when the sector size is known, else 0. It does not set prepared_ itself: callers store
// the result there, so a failed open is tried again on their next use.
int BaseFileSystemModeler::Open() {
  if (!prepared_) {
    uint8_t geometry[plat::disk_geometry::kSize] = {};
    uint32_t returned = 0;
    if (volume_ == plat::INVALID_HANDLE_VALUE ||
        !plat::DeviceIoControl(volume_, plat::kIoctlDiskGetDriveGeometry, nullptr,
                               0, geometry, sizeof(geometry), &returned))
      return 0;
    uint32_t bytesPerSector = 0;
    // The reader is limited to the bytes the driver returned, so a short reply fails instead of
    // passing the buffer's zeros off as geometry.
    base::LeReader reader(geometry, std::min<size_t>(returned, sizeof(geometry)));
    // The size is kept in 16 bits, so anything above 0xFFFF is refused rather than cut off.
    if (!reader.U32(plat::disk_geometry::kBytesPerSector, &bytesPerSector) ||
        bytesPerSector == 0 || bytesPerSector > 0xFFFF)
      return 0;
    bytesPerSector_ = static_cast<uint16_t>(bytesPerSector);
  }
  RecordStoreFile::CreateIfNone();
  return 1;
}

// Finds nothing and returns 0, which is distinct from kScanFailed.
int64_t BaseFileSystemModeler::Scan(PartitionerInfo*, const std::atomic<uint32_t>*,
                                    base::WaitableEvent*, const FileFoundCallback&,
                                    const ScanProgressCallback&) {
  return 0;
}

int BaseFileSystemModeler::Extract(const RecoverFileInfo* info,
                                   const base::string16& targetPath, int*,
                                   const ExtractProgressCallback& onProgress) {
  extractError_ = ContentError::kNotStored;
  if (!info) return -1;
  if (info->fileIndex == RecoverFileInfo::kNoFileIndex) {
    extractError_ = info->MissingContent();
    return -1;
  }
  // The target is a native path: its backslashes are part of its names.
  base::FilePath path(base::UTF16ToUTF8(targetPath));
  // A new file only: nothing in the way is replaced or followed.
  int fd = open(path.value().c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  // From here on a failure counts as a write failure unless ReadData or the exception handler sets
  // another cause.
  extractError_ = ContentError::kNotWritten;
  if (fd < 0) return -1;
  // The content goes through in pieces: any size restores in bounded memory.
  uint64_t written = 0;
  bool ok = false;
  try {
    // Returning false from the sink reports a failed write; written counts only the pieces that
    // went out whole.
    ok = info->ReadData(
        0, UINT64_MAX,
        [fd, &written](const uint8_t* p, size_t n) {
          if (!base::WriteFileDescriptor(fd, p, n)) return false;
          written += n;
          return true;
        },
        &extractError_);
  } catch (const std::exception& e) {
    LOG(ERROR) << "extract: " << e.what();
    ok = false;
    extractError_ = ContentError::kNoKey;
  }
  // Closing can reveal a delayed write error. It is recorded only if all went well before, so an
  // earlier cause is not overwritten.
  if (close(fd) != 0 && ok) {
    ok = false;
    extractError_ = ContentError::kNotWritten;
  }
  if (!ok) {
    // The exclusive open made this file, so what is removed is the incomplete output and not an
    // older file.
    unlink(path.value().c_str());
    return -1;
  }
  extractError_ = ContentError::kNone;
  plat::GiveToInvokingUser(path);
  // Progress is reported once, at the end, in 32 bits: a 5 GiB file reports 4294967295 for both
  // total and done.
  const uint32_t length =
      static_cast<uint32_t>(std::min<uint64_t>(written, UINT32_MAX));
  if (onProgress) onProgress(length, length);
  return 0;
}

void BaseFileSystemModeler::Close() {
  if (volume_ != plat::INVALID_HANDLE_VALUE) {
    plat::CloseHandle(volume_);
    volume_ = plat::INVALID_HANDLE_VALUE;
  }
  RecordStoreFile::Release();
}

// Succeeds only when all |length| bytes arrive. Seek and read are two calls on one shared handle
// position, so reads on the same object must not overlap.
bool BaseFileSystemModeler::ReadVolume(uint64_t offset, void* buffer,
                                       uint32_t length) {
  if (volume_ == plat::INVALID_HANDLE_VALUE ||
      offset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    return false;
  if (!plat::SetFilePointerEx(volume_, static_cast<int64_t>(offset), nullptr,
                              plat::kFileBegin))
    return false;
  uint32_t got = 0;
  return plat::ReadFile(volume_, buffer, length, &got) && got == length;
}

// Returns 1 when all the clusters were read, 0 otherwise. ExtentReader relies on zero meaning
// failure.
int BaseFileSystemModeler::ReadClusters(uint64_t cluster, uint32_t count,
                                        uint8_t* buffer) {
  const uint64_t c = ClusterBytes();
  if (c == 0 || count == 0) return 0;
  // A totalClusters_ of 0 switches the range check off. Subtracting instead of adding avoids
  // overflow: with 1000 clusters, 10 from cluster 990 pass and 11 are refused.
  if (totalClusters_ != 0 && (cluster >= totalClusters_ || count > totalClusters_ - cluster))
    return 0;
  // Checked before multiplying, since a wrapped product would read from a wrong but valid offset.
  if (cluster > std::numeric_limits<uint64_t>::max() / c) return 0;
  uint64_t bytes = c * count;
  if (bytes > std::numeric_limits<uint32_t>::max()) return 0;
  return ReadVolume(cluster * c, buffer, static_cast<uint32_t>(bytes)) ? 1 : 0;
}

bool BaseFileSystemModeler::ReadBootSector(std::vector<uint8_t>* boot) {
  // Also catches a call before Open has set the sector size.
  if (bytesPerSector_ < 512) return false;
  boot->assign(bytesPerSector_, 0);
  return ReadVolume(0, boot->data(), bytesPerSector_);
}

// For volumes whose data area starts with cluster 2. With firstSector 2048 and 8 sectors per
// cluster, cluster 5 begins at sector (5 - 2) * 8 + 2048 = 2072.
int BaseFileSystemModeler::ReadDataAreaClusters(uint64_t firstSector, uint64_t cluster,
                                                uint32_t count, uint8_t* buffer) {
  const uint64_t perCluster = sectorsPerCluster_;
  if (cluster < 2 || perCluster == 0) return 0;
  const uint64_t sectors = count * perCluster;
  if (sectors > std::numeric_limits<uint32_t>::max() ||
      cluster - 2 > (std::numeric_limits<uint64_t>::max() - firstSector) / perCluster)
    return 0;
  // Counted before the read, so clusters that turn out to be unreadable still move the progress
  // on.
  if (progress_) walkProgress_.ClustersRead(cluster, count);
  return ReadSectors((cluster - 2) * perCluster + firstSector, static_cast<uint32_t>(sectors),
                     buffer);
}

int BaseFileSystemModeler::ReadSectors(uint64_t sector, uint32_t count,
                                       uint8_t* buffer) {
  const uint64_t s = bytesPerSector_;
  if (s == 0 || count == 0) return 0;
  if (sector > std::numeric_limits<uint64_t>::max() / s) return 0;
  uint64_t bytes = s * count;
  if (bytes > std::numeric_limits<uint32_t>::max()) return 0;
  return ReadVolume(sector * s, buffer, static_cast<uint32_t>(bytes)) ? 1 : 0;
}

// The base has no file records to read, so BuildParentPath then depends on what the record store
// holds.
int BaseFileSystemModeler::ReadRecordName(uint64_t, FoundEntry*) { return 0; }

std::unique_ptr<CMftFile> BaseFileSystemModeler::OpenFileRecord(uint64_t, int) {
  return nullptr;
}

bool BaseFileSystemModeler::ReadFileContentChunks(const FoundEntry&,
                                                  const ExtentList& list,
                                                  const ContentSink& sink) {
  // Opening comes first because the reader keeps the cluster size it is given on construction.
  if (!prepared_) prepared_ = Open() != 0;
  ExtentReader reader(this, list, ClusterBytes(), nullptr);
  // For an empty file the chunk has no room, Next returns 0 at once, and the result is true
  // without a call to the sink.
  std::vector<uint8_t> chunk(
      static_cast<size_t>(std::min<uint64_t>(list.size, kContentChunk)));
  for (;;) {
    int64_t n = reader.Next(chunk.data(), static_cast<uint32_t>(chunk.size()));
    if (n < 0) return false;
    if (n == 0) return true;
    if (!sink(chunk.data(), static_cast<size_t>(n))) return false;
  }
}

std::unique_ptr<uint8_t[]> BaseFileSystemModeler::ReadFileContent(
    const FoundEntry&, const ExtentList& list, uint64_t* length) {
  if (list.size == 0) return nullptr;
  // Set before the size limit is tested, so a caller that gets null can still learn how large the
  // content is. For an empty list *length is left alone.
  if (length) *length = list.size;
  if (list.size > kMaxStoredContent) return nullptr;
  if (!prepared_) prepared_ = Open() != 0;
  std::unique_ptr<uint8_t[]> content(new (std::nothrow)
                                         uint8_t[static_cast<size_t>(list.size)]);
  if (!content) return nullptr;
  ExtentReader reader(this, list, ClusterBytes(), nullptr);
  uint64_t done = 0;
  while (done < list.size) {
    uint32_t piece =
        static_cast<uint32_t>(std::min<uint64_t>(list.size - done, kContentChunk));
    int64_t n = reader.Next(content.get() + done, piece);
    if (n < 0) return nullptr;
    if (n == 0) break;
    done += static_cast<uint64_t>(n);
  }
  return content;
}

// Returns false only when the stop flag ended the reading. Content that is skipped or fails to
// store still gives true, so the file is reported without it.
bool BaseFileSystemModeler::StoreContent(const FoundEntry&, const ExtentList& list,
                                         RecoverFileInfo* info) {
  if (list.size == 0 || list.size > kMaxStoredContent) return true;
  // Clusters that stop short of the end would store zeros as found bytes.
  if (!list.resident) {
    const uint64_t c = ClusterBytes();
    // The clusters needed are rounded up. With 4096-byte clusters, startOffset 512 and size 8000,
    // (8512 + 4095) / 4096 = 3, so a list of two is not stored.
    if (c == 0 || list.count < (list.startOffset + list.size + c - 1) / c) return true;
  }
  RestoreFileUtil* cache = RestoreFileUtil::GetInstance();
  if (!cache) return true;
  if (!prepared_) prepared_ = Open() != 0;
  // clusterPiece_ is reused from file to file, and stopFlag_ lets a stop interrupt a large file
  // between pieces.
  ExtentReader reader(this, list, ClusterBytes(), &clusterPiece_, stopFlag_);
  try {
    // Bound to the path the record shows once the controller completes it.
    const base::string16 folder = FolderShownOnVolume(scanVolume_, info->fileFullPath);
    StoredContent stored = AppendEncryptedContent(
        cache, [&reader](uint8_t* buffer, uint32_t capacity) {
          return reader.Next(buffer, capacity);
        },
        {folder, info->fileName}, nullptr, &contentState_);
    info->zipedDataSize = stored.zipedDataSize;
    info->fileIndex = stored.fileIndex;
    info->recordId = stored.recordId;
  } catch (const std::exception& e) {
    // Counts as a content that could not be stored.
    LOG(ERROR) << "store found file: " << e.what();
    // Clears the store reference, so that Extract refuses the record instead of looking for
    // content.
    info->zipedDataSize = 0;
    info->fileIndex = RecoverFileInfo::kNoFileIndex;
  }
  return !reader.stopped();
}

// Returns 1 once the file is reported. A stop during storing gives 0, and the unfinished record is
// freed without reaching the callback.
int BaseFileSystemModeler::ReportFoundFile(const FoundEntry& entry,
                                           const ExtentList& list,
                                           const FileFoundCallback& onFile) {
  auto info = std::make_unique<RecoverFileInfo>();
  size_t nameLength = std::min<size_t>(entry.nameLength, FoundEntry::kMaxName);
  info->fileName.assign(entry.name, nameLength);
  info->creationTime = entry.creation;
  info->changeTime = entry.lastWrite;
  info->lastWriteTime = entry.lastWrite;
  info->lastAccessTime = entry.lastWrite;
  // Sizes beyond the signed range are capped, as a plain cast would turn them negative.
  int64_t size = list.size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                     ? std::numeric_limits<int64_t>::max()
                     : static_cast<int64_t>(list.size);
  info->allocatedSize = size;
  info->dataSize = size;
  info->curDirectoryFileReferenceNumber = static_cast<int64_t>(entry.parentNumber);
  // A folder's record says so: nothing is written for it by a restore.
  info->fileAttributes = entry.attributes;

  // The folder first: the stored content is bound to it.
  BuildParentPath(entry.parentNumber, &info->fileFullPath, &info->parentName,
                  &info->pathChain);
  if (!StoreContent(entry, list, info.get())) return 0;

  info->fileExt = FindFileExtension(info->fileName);

  // Ownership passes to the callback here; without a callback the record is freed on return.
  if (onFile) onFile(*info.release());
  if (progress_) walkProgress_.FileFound();
  return 1;
}

// Climbs from |record| to the root, putting each folder in front. For "b" inside "a" inside the
// root, the path becomes "a\b\", parentName is "b" and the chain lists a, then b. Returns the
// path's length, so 0 may mean a file directly in the root as well as a failed walk.
int BaseFileSystemModeler::BuildParentPath(uint64_t record, base::string16* path,
                                           base::string16* parentName,
                                           std::vector<PathChainEntry>* chain) {
  path->clear();
  parentName->clear();
  chain->clear();
  std::unordered_set<uint64_t> seen;
  bool first = true;
  for (int depth = 0;; ++depth) {
    if (record == FoundEntry::kRootRecord || record == 0)
      return static_cast<int>(path->size());
    if (record < 15) return 0;
    // Damaged metadata: a folder chain that loops or never ends.
    if (depth >= kMaxFolderDepth || !seen.insert(record).second) {
      path->clear();
      return 0;
    }
    FoundEntry folder;
    RecordStoreFile* store = RecordStoreFile::Get();
    // The record store is asked first and filled after a miss, so files that share folders do not
    // reread the same records.
    if (!store || !store->Lookup(record, &folder)) {
      if (!ReadRecordName(record, &folder)) {
        path->clear();
        return 0;
      }
      if (store) store->Store(record, folder);
    }
    // A parent that is not a folder makes the chain unreliable, so the path built so far is
    // dropped.
    if (!(folder.attributes & FoundEntry::kDirectory)) {
      path->clear();
      return 0;
    }
    size_t nameLength = std::min<size_t>(folder.nameLength, FoundEntry::kMaxName);
    // A folder without a name adds nothing to the path, but the climb goes on through its parent.
    if (nameLength != 0) {
      base::string16 name(folder.name, nameLength);
      PathChainEntry link;
      link.parentRecord = static_cast<uint32_t>(folder.parentNumber);
      link.dirRecord = static_cast<uint32_t>(record);
      link.dirName = name;
      // The first named folder met is the direct parent: it supplies parentName and its dirLabel
      // stays unset, while the folders above it get one.
      if (first)
        *parentName = name;
      else
        link.dirLabel = name;
      first = false;
      chain->insert(chain->begin(), std::move(link));
      path->insert(0, name + u"\\");
    }
    record = folder.parentNumber;
  }
}

// Adds this object's progress and gate state, so a scan loop has only its event to pass.
void BaseFileSystemModeler::PassPauseGate(base::WaitableEvent* pauseEvent) {
  PassScanPauseGate(pauseEvent, progress_, pauseGate_);
}
