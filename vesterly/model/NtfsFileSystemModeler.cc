/*
 * Finds deleted files on an NTFS volume by walking the MFT record by record. Open reads the boot
 * sector and record 0, works out the geometry and keeps record 0 parsed, since its runs say where
 * every other record lies. Scan then reads records through a window of MFT clusters, skips those
 * in use, parses the rest and reports each with its content's extents. Records opened on the side,
 * such as those an attribute list names, take the same read path but never move the window. Open
 * must succeed before records can be read.
 */
#include "model/NtfsFileSystemModeler.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

#include "base/le_bytes.h"
#include "base/synchronization/waitable_event.h"
#include "platform/storage/ioctl_codes.h"

namespace {

constexpr uint16_t kRecordInUse = 0x0001;
constexpr uint16_t kRecordIsDirectory = 0x0002;
// Only a starting capacity, so that the list shared by all files of a scan seldom has to grow.
constexpr size_t kInitialClusterList = 102400;
// The request's answer: the record number (8), the record length (4), the record.
constexpr uint32_t kRequestHeader = 12;

// Gives an empty resident value an address, so that its extent list still has a non-null resident
// pointer.
const uint8_t kEmptyValue[1] = {0};

// Clearing the lowest set bit leaves 0 for a power of two: 8 & 7 is 0, while 12 & 11 is 8. Zero is
// refused.
bool IsPowerOfTwo(uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

bool HasFileSignature(const uint8_t* record, size_t size) {
  return size >= 4 && std::memcmp(record, "FILE", 4) == 0;
}

}  // namespace

NtfsFileSystemModeler::NtfsFileSystemModeler(plat::HANDLE volume)
    : BaseFileSystemModeler(volume) {}

NtfsFileSystemModeler::~NtfsFileSystemModeler() = default;

// Returns 1 on success and 0 on failure. The checks on the boot sector's values come before the
// divisions, shifts and allocations that use them.
int NtfsFileSystemModeler::Open() {
  if (!BaseFileSystemModeler::Open()) return 0;
  // The old window is indexed by the previous geometry and runs, so it cannot outlive them.
  DropWindow();
  const uint32_t sector = bytesPerSector_;
  if (sector < 256 || !IsPowerOfTwo(sector)) return 0;

  std::vector<uint8_t> boot(sector);
  if (!ReadVolume(0, boot.data(), sector)) return 0;
  base::LeReader b(boot.data(), boot.size());
  const uint16_t bootSector = b.U16(0x0B);
  const uint8_t sectorsPerCluster = b.U8(0x0D);
  if (bootSector < 256 || bootSector > 4096 || !IsPowerOfTwo(bootSector)) return 0;
  if (!IsPowerOfTwo(sectorsPerCluster)) return 0;
  const uint32_t clusterSize = uint32_t{sectorsPerCluster} * sector;

  // Below 128 the field counts clusters per record; otherwise it is a negated power of two. A
  // value of 246 gives (0 - 246) % 32 = 10, so the record has 1 << 10 = 1024 bytes.
  const uint32_t perRecord = b.U32(0x40);
  uint64_t recordSize;
  if (perRecord < 128)
    recordSize = uint64_t{perRecord} * bootSector * sectorsPerCluster;
  else
    recordSize = uint64_t{1} << ((0u - perRecord) % 32);
  if (recordSize < 256 || recordSize > 65536 || !IsPowerOfTwo(recordSize)) return 0;

  const uint64_t mftCluster = b.U64(0x30);
  // Keeps the byte offset of the MFT from wrapping in the multiplication below.
  if (mftCluster > std::numeric_limits<uint64_t>::max() / clusterSize) return 0;

  // Record 0 describes where the MFT lies.
  const uint32_t readSize =
      sector * std::max<uint32_t>(1, static_cast<uint32_t>(recordSize / sector));
  // The device is read in whole sectors: with 4096-byte sectors and 1024-byte records, one sector
  // is read and only its first quarter is parsed.
  std::vector<uint8_t> first(std::max<uint64_t>(readSize, recordSize));
  if (!ReadVolume(mftCluster * clusterSize, first.data(), readSize)) return 0;
  if (!ApplyFixup(first.data(), recordSize)) return 0;

  // The volume ends where the boot sector or the device says, whichever
  // comes first.
  uint64_t volumeSectors = b.U64(0x28);
  int64_t deviceBytes = 0;
  if (plat::GetFileSizeEx(volume_, &deviceBytes) && deviceBytes > 0)
    volumeSectors = std::min(volumeSectors, static_cast<uint64_t>(deviceBytes) / sector);

  // These must be set before the parsing below, because following an attribute list reads other
  // records through this object.
  sectorsPerCluster_ = sectorsPerCluster;
  clusterSize_ = clusterSize;
  totalClusters_ = volumeSectors / sectorsPerCluster;
  recordSize_ = static_cast<uint32_t>(recordSize);

  // Parsed once without its attribute list, so that extension records can
  // be located through it, then in full.
  auto mft = std::make_unique<CNtfsFile>(this);
  mft->Parse(0, first.data(), recordSize, CNtfsFile::kNoList);
  // Without a bitmap or a data attribute, record 0 cannot be describing an MFT, so the volume is
  // refused.
  if (!mft->bitmapAttribute() || mft->dataAttributes().empty()) {
    mftFile_.reset();
    return 0;
  }
  // Put in place before the full parse, which looks up extension records through mftFile_. If the
  // full parse yields less, this first version stays.
  mftFile_ = std::move(mft);
  auto full = std::make_unique<CNtfsFile>(this);
  full->Parse(0, first.data(), recordSize, CNtfsFile::kFull);
  if (full->bitmapAttribute() && !full->dataAttributes().empty())
    mftFile_ = std::move(full);

  // No more records than the MFT's runs map within the volume: a damaged
  // length would otherwise make the walk endless.
  uint64_t mapped = 0;
  // Sparse runs hold no records on the volume, so they add nothing to the limit.
  for (const DataRun& run : mftFile_->dataAttributes().front()->runs)
    if (run.lcn != DataRun::kSparse) mapped += run.length;
  mapped = std::min(mapped, totalClusters_);
  const uint64_t mappedBytes = mapped > std::numeric_limits<uint64_t>::max() / clusterSize_
                                   ? std::numeric_limits<uint64_t>::max()
                                   : mapped * clusterSize_;
  // The smaller of the stated size and the mapped bytes counts: 262144 bytes with 1024-byte
  // records make 256 records, and a partial record at the end is left out.
  recordCount_ = std::min(mftFile_->entry().dataSize, mappedBytes) / recordSize_;
  recordBuffer_.assign(std::max<uint32_t>(recordSize_, sector), 0);
  return 1;
}

// Swapping with empty vectors gives the memory back, which clear() would not do.
void NtfsFileSystemModeler::DropWindow() {
  std::vector<uint8_t>().swap(mftWindow_);
  std::vector<bool>().swap(windowUnread_);
  windowFirst_ = 0;
  windowCount_ = 0;
}

// Compares by subtraction so that a large c cannot wrap. With a window of 64 clusters from 100, c
// = 160 leaves room for k = 4 but not for 5.
bool NtfsFileSystemModeler::WindowHasRange(uint64_t c, uint64_t k) const {
  return windowCount_ > 0 && c >= windowFirst_ && c - windowFirst_ <= windowCount_ &&
         k <= windowCount_ - (c - windowFirst_);
}

// Being in range is not enough: a single cluster marked unread makes the answer false.
bool NtfsFileSystemModeler::WindowCovers(uint64_t c, uint64_t k) const {
  if (!WindowHasRange(c, k)) return false;
  for (uint64_t i = c - windowFirst_; i < c - windowFirst_ + k; ++i)
    if (windowUnread_[i]) return false;
  return true;
}

// Loads the window from cluster c on, at least k clusters long. One large read is tried first; if
// it fails, the clusters are read one at a time, so that a bad spot costs only the records on it.
void NtfsFileSystemModeler::FillWindow(uint64_t c, uint64_t k) {
  const uint64_t want = std::max<uint64_t>(kWindowBytes / clusterSize_, k);
  if (mftWindow_.size() < want * clusterSize_) mftWindow_.resize(want * clusterSize_);
  windowFirst_ = c;
  windowCount_ = 0;
  uint64_t filled = 0;
  if (ReadMftClusters(c, want, mftWindow_.data(), &filled)) {
    windowCount_ = filled;
    windowUnread_.assign(filled, false);
    return;
  }
  windowUnread_.assign(want, false);
  uint64_t i = 0;
  for (; i < want; ++i) {
    uint64_t volumeCluster = 0, left = 0;
    if (!MftClusterToVolumeCluster(c + i, &volumeCluster, &left)) break;
    if (!ReadClusters(volumeCluster, 1, mftWindow_.data() + i * clusterSize_))
      windowUnread_[i] = true;
  }
  // The window ends at the first cluster that has no place on the volume, while unreadable ones
  // inside it still count as held.
  windowCount_ = i;
}

// Adds up run lengths until the run that holds c is found. With runs of 10 clusters at 1000 and 20
// at 5000, c = 12 gives volume cluster 5002 with 18 left in the run. False for a sparse run or a
// cluster past the last run.
bool NtfsFileSystemModeler::MftClusterToVolumeCluster(uint64_t c,
                                                      uint64_t* volumeCluster,
                                                      uint64_t* left) const {
  if (!mftFile_ || mftFile_->dataAttributes().empty()) return false;
  uint64_t start = 0;
  for (const DataRun& run : mftFile_->dataAttributes().front()->runs) {
    if (c < start + run.length) {
      if (run.lcn == DataRun::kSparse) return false;
      *volumeCluster = run.lcn + (c - start);
      *left = start + run.length - c;
      return true;
    }
    start += run.length;
  }
  return false;
}

// Reads run by run, since neighbouring MFT clusters may lie apart on the volume. True can also
// mean a shorter read, so the caller has to look at filled.
bool NtfsFileSystemModeler::ReadMftClusters(uint64_t c, uint64_t count,
                                            uint8_t* buffer, uint64_t* filled) {
  *filled = 0;
  while (*filled < count) {
    uint64_t volumeCluster = 0, left = 0;
    // The rest of the MFT is not mapped: what was read stands.
    if (!MftClusterToVolumeCluster(c + *filled, &volumeCluster, &left))
      return *filled > 0;
    // left never exceeds a run's 32-bit length, so the cast below loses nothing.
    uint64_t n = std::min(count - *filled, left);
    if (!ReadClusters(volumeCluster, static_cast<uint32_t>(n),
                      buffer + *filled * clusterSize_))
      return false;
    *filled += n;
  }
  return true;
}

// Asks the file system for the record instead of reading clusters, which can still work where the
// runs or the raw reads fail.
bool NtfsFileSystemModeler::ReadRecordByRequest(uint64_t n, uint8_t* buffer) {
  std::vector<uint8_t> out(uint64_t{recordSize_} + 16);
  uint8_t in[8];
  for (int i = 0; i < 8; ++i) in[i] = static_cast<uint8_t>(n >> (8 * i));
  uint32_t returned = 0;
  if (!plat::DeviceIoControl(volume_, plat::kFsctlGetNtfsFileRecord, in, sizeof(in),
                             out.data(), static_cast<uint32_t>(out.size()),
                             &returned))
    return false;
  // Only the bytes actually returned are looked at, so a short answer is refused.
  base::LeReader answer(out.data(), std::min<size_t>(returned, out.size()));
  // The request answers with the nearest record in use below a free one.
  if (!answer.Fits(kRequestHeader, recordSize_) || answer.U64(0) != n) return false;
  std::memcpy(buffer, out.data() + kRequestHeader, recordSize_);
  return true;
}

// Tries the window, then a direct read when the window is not to be moved, then the request. A
// record whose fixup fails is given up without trying the next way.
bool NtfsFileSystemModeler::ReadMftRecord(uint64_t n, uint8_t* buffer,
                                          bool useWindow) {
  if (recordSize_ == 0 || clusterSize_ == 0) return false;
  if (n > std::numeric_limits<uint64_t>::max() / recordSize_) return false;
  const uint64_t byte = n * recordSize_;
  const uint64_t c = byte / clusterSize_;
  const uint64_t o = byte % clusterSize_;
  // Rounds up to whole clusters. With 1024-byte records, record 5 starts at byte 5120: 4096-byte
  // clusters give c = 1, o = 1024, k = 1, and 512-byte clusters give c = 10, o = 0, k = 2.
  const uint64_t k = (o + recordSize_ + clusterSize_ - 1) / clusterSize_;

  // A window that holds the record's clusters is not read again, even when
  // some of them could not be read.
  if (useWindow && !WindowHasRange(c, k)) FillWindow(c, k);
  if (WindowCovers(c, k)) {
    // The fixup is applied to the caller's copy, so the window keeps the bytes as read.
    std::memcpy(buffer, mftWindow_.data() + (c - windowFirst_) * clusterSize_ + o,
                recordSize_);
    return ApplyFixup(buffer, recordSize_);
  }
  // If the window holds the range but could not read it, the clusters are not tried again and the
  // request is used.
  if (!useWindow && !WindowHasRange(c, k)) {
    uint64_t filled = 0;
    std::vector<uint8_t> clusters(k * clusterSize_);
    if (ReadMftClusters(c, k, clusters.data(), &filled) && filled == k) {
      std::memcpy(buffer, clusters.data() + o, recordSize_);
      return ApplyFixup(buffer, recordSize_);
    }
  }
  return ReadRecordByRequest(n, buffer);
}

// Null when the record cannot be read or lacks the FILE signature. The window is left where it is,
// so that following a list during a scan does not throw away the clusters the scan needs next.
std::unique_ptr<CNtfsFile> NtfsFileSystemModeler::OpenNtfsRecord(uint64_t record,
                                                                 int mode) {
  if (recordSize_ == 0) return nullptr;
  std::vector<uint8_t> buffer(recordSize_);
  if (!ReadMftRecord(record, buffer.data(), false)) return nullptr;
  if (!HasFileSignature(buffer.data(), buffer.size())) return nullptr;
  auto file = std::make_unique<CNtfsFile>(this);
  file->Parse(record, buffer.data(), buffer.size(), mode);
  return file;
}

// Any flag other than 1 or kNoList means a full parse.
std::unique_ptr<CMftFile> NtfsFileSystemModeler::OpenFileRecord(uint64_t record,
                                                                int flag) {
  int mode = flag == 1 ? CNtfsFile::kNameOnly
                       : (flag == CNtfsFile::kNoList ? CNtfsFile::kNoList
                                                     : CNtfsFile::kFull);
  return OpenNtfsRecord(record, mode);
}

// Bounded by what the runs map: a stated length of 10000 bytes over two 4096-byte clusters gives
// 8192.
uint64_t NtfsFileSystemModeler::ContentLength(const NtfsAttribute& attribute) const {
  if (!attribute.nonResident) return attribute.residentValue.size();
  if (clusterSize_ == 0) return 0;
  const uint64_t clusters = RunClusters(attribute.runs);
  const uint64_t mapped = clusters > std::numeric_limits<uint64_t>::max() / clusterSize_
                              ? std::numeric_limits<uint64_t>::max()
                              : clusters * clusterSize_;
  return std::min(attribute.dataLength, mapped);
}

bool NtfsFileSystemModeler::ReadAttributeValue(const NtfsAttribute& attribute,
                                               uint32_t maxBytes,
                                               std::vector<uint8_t>* out) {
  const uint64_t size = ContentLength(attribute);
  // Refused before anything is allocated, so a damaged length cannot ask for a huge buffer.
  if (size > maxBytes) return false;
  if (!attribute.nonResident) {
    *out = attribute.residentValue;
    return true;
  }
  const uint64_t needed = (size + clusterSize_ - 1) / clusterSize_;
  // Zeroed up front because sparse runs are skipped below and have to read as zeros.
  out->assign(needed * clusterSize_, 0);
  uint64_t done = 0;
  for (const DataRun& run : attribute.runs) {
    if (done >= needed) break;
    const uint64_t n = std::min<uint64_t>(run.length, needed - done);
    if (run.lcn != DataRun::kSparse &&
        !ReadClusters(run.lcn, static_cast<uint32_t>(n), out->data() + done * clusterSize_))
      return false;
    done += n;
  }
  // Cuts off the rest of the last cluster: 5000 bytes are read as two 4096-byte clusters and
  // trimmed back.
  out->resize(size);
  return true;
}

int NtfsFileSystemModeler::ReadRecordName(uint64_t record, FoundEntry* out) {
  std::unique_ptr<CNtfsFile> file = OpenNtfsRecord(record, CNtfsFile::kNameOnly);
  if (!file) return 0;
  *out = file->entry();
  return 1;
}

// The list only borrows its data: clusters points into the caller's vector and resident into the
// attribute, so both must stay unchanged while the list is in use. Content above kMaxStoredContent
// gets its size but no clusters.
bool NtfsFileSystemModeler::BuildExtents(uint64_t n, const NtfsAttribute& data,
                                         std::vector<uint64_t>* clusters,
                                         ExtentList* list,
                                         base::WaitableEvent* pauseEvent) {
  clusters->clear();
  *list = ExtentList();
  list->size = ContentLength(data);
  if (!data.nonResident) {
    // The value is taken from the fixed-up record; the cluster that holds
    // the record's start is listed for the record's sake.
    const uint64_t byte = n * recordSize_;
    uint64_t volumeCluster = 0, left = 0;
    if (MftClusterToVolumeCluster(byte / clusterSize_, &volumeCluster, &left))
      clusters->push_back(volumeCluster);
    // For record 5 with 1024-byte records, 4096-byte clusters, an attribute at 256 and its value
    // at 24, this is 1024 + 256 + 24 = 1304.
    list->startOffset = static_cast<uint32_t>(byte % clusterSize_) +
                        data.attributeOffset + data.valueOffset;
    list->resident =
        data.residentValue.empty() ? kEmptyValue : data.residentValue.data();
    list->residentLength = static_cast<uint32_t>(data.residentValue.size());
  } else if (list->size <= kMaxStoredContent) {
    // No more clusters than the data needs.
    const uint64_t needed = (list->size + clusterSize_ - 1) / clusterSize_;
    for (const DataRun& run : data.runs) {
      PassPauseGate(pauseEvent);
      // Stopping at needed keeps a damaged run with a huge length from filling memory.
      for (uint32_t j = 0; j < run.length && clusters->size() < needed; ++j)
        clusters->push_back(run.lcn == DataRun::kSparse ? ExtentList::kSparseCluster
                                                        : run.lcn + j);
      if (clusters->size() >= needed) break;
    }
  }
  // Taken only after the last push_back, as growth may move the vector's storage.
  list->clusters = clusters->data();
  list->count = static_cast<uint32_t>(clusters->size());
  return true;
}

// Returns how many files were reported. With no records past kFirstUserRecord the loop is skipped
// and the result is 0.
int64_t NtfsFileSystemModeler::Scan(PartitionerInfo* volume,
                                    const std::atomic<uint32_t>* stopFlag,
                                    base::WaitableEvent* pauseEvent,
                                    const FileFoundCallback& onFile,
                                    const ScanProgressCallback& onProgress) {
  scanVolume_ = volume;
  const uint64_t total = recordCount_;
  const double factor = total != 0 ? 1.0 : 0.0;
  ScanProgressMeter progress(onProgress, clock_);
  ProgressScope scope(this, &progress);

  std::vector<uint64_t> clusters;
  clusters.reserve(kInitialClusterList);
  stopFlag_ = stopFlag;
  uint64_t lastReached = 0;
  int64_t reported = 0;

  for (uint64_t i = kFirstUserRecord; i < total; ++i) {
    if (stopFlag && stopFlag->load(std::memory_order_relaxed) != 0) break;
    PassPauseGate(pauseEvent);
    // Set before the record is read, so that skipped and unreadable records count as progress too.
    lastReached = i;
    progress.Update(static_cast<double>(i), static_cast<double>(total));

    if (!ReadMftRecord(i, recordBuffer_.data(), true)) continue;
    if (!HasFileSignature(recordBuffer_.data(), recordSize_)) continue;
    const uint16_t flags = base::LeReader(recordBuffer_.data(), recordSize_).U16(0x16);
    // Leaves only records that are free and not directories, which are those of deleted files.
    if (flags & (kRecordInUse | kRecordIsDirectory)) continue;

    CNtfsFile file(this);
    file.Parse(i, recordBuffer_.data(), recordSize_, CNtfsFile::kFull);
    const NtfsAttribute* data = file.FileData();
    // Without a name or known content there is nothing to report.
    if (file.entry().nameLength == 0 || !data) continue;

    ExtentList list;
    // The cluster vector is cleared and refilled for each file, so an extent list is valid only
    // until the next pass.
    BuildExtents(i, *data, &clusters, &list, pauseEvent);
    // 0: stopped while the content was stored; the file is not reported.
    if (!ReportFoundFile(file.entry(), list, onFile)) break;
    ++reported;
  }
  // The flag belongs to the caller, so the pointer is not kept after the scan.
  stopFlag_ = nullptr;

  // Based on the last index visited, so even a full pass ends just below 100: index 199 of 200
  // gives 99.5.
  const double reached =
      total ? static_cast<double>(lastReached) * 100.0 / static_cast<double>(total) : 0.0;
  progress.End(100.0 * factor, reached);
  DropWindow();
  return reported;
}
