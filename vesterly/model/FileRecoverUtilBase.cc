/*
 * Stores contents back to back in one data file and reads them out again by offset and length.
 * writeOffset_ marks the end of the last complete content: both append forms write from there and
 * move it on only once the whole content is written, so a failed one is undone by cutting the file
 * back to it. The chunked form keeps its state between BeginBlob and FinishBlob or CancelBlob, and
 * shares the kept descriptor with AppendBlob. Reads use a descriptor of their own and share just
 * the path, under pathLock_.
 */
#include "model/FileRecoverUtilBase.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

#include "base/logging.h"
#include "base/rand_util.h"
#include "platform/special_folders.h"
#include "platform/storage/volumes.h"
#include "Profile/ProfileService.h"

namespace {

constexpr char kMagic[4] = {'V', 'K', 'Q', 'D'};

// A name from outside (an imported result file) must not choose a path.
bool IsPlainFileName(const base::string16& name) {
  if (name.empty() || name == u"." || name == u"..")
    return false;
  for (char16_t c : name) {
    // A zero character is refused because the path later goes to open() as a C string, which would
    // end there and name another file.
    if (c == u'/' || c == u'\\' || c == 0)
      return false;
  }
  return true;
}

// pwrite may store fewer bytes than asked, so the loop goes on from where it stopped. A length of
// 4294967295 goes out as two chunks of 2147483647 and one of 1 when each is taken whole. On false,
// errno holds the reason.
bool WriteAt(int fd, const uint8_t* data, uint64_t length, uint64_t offset) {
  while (length > 0) {
    size_t chunk = static_cast<size_t>(
        std::min<uint64_t>(length, std::numeric_limits<int32_t>::max()));
    ssize_t put = pwrite(fd, data, chunk, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR)
      continue;
    // A return of 0 sets no errno; without this, DiskFull would judge a value left by some earlier
    // call.
    if (put == 0)
      errno = EIO;
    if (put <= 0)
      return false;
    data += put;
    length -= static_cast<uint64_t>(put);
    offset += static_cast<uint64_t>(put);
  }
  return true;
}

bool ReadAt(int fd, uint8_t* data, uint64_t length, uint64_t offset) {
  while (length > 0) {
    size_t chunk = static_cast<size_t>(
        std::min<uint64_t>(length, std::numeric_limits<int32_t>::max()));
    ssize_t got = pread(fd, data, chunk, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR)
      continue;
    // 0 means the file ended before |length| bytes were read, which counts as a failure. The
    // buffer may then be partly filled.
    if (got <= 0)
      return false;
    data += got;
    length -= static_cast<uint64_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

std::array<uint8_t, FileRecoverUtilBase::kHeaderSize> MakeHeader(
    const FileRecoverUtilBase::ScanId& scanId) {
  // The array starts as zeros, and the header size (28) and format (4) each fit one byte, so
  // setting the low byte gives the whole little-endian number that OpenData puts together again.
  std::array<uint8_t, FileRecoverUtilBase::kHeaderSize> header{};
  std::memcpy(header.data(), kMagic, sizeof(kMagic));
  header[4] = static_cast<uint8_t>(FileRecoverUtilBase::kHeaderSize);
  header[8] = static_cast<uint8_t>(FileRecoverUtilBase::kFormatCurrent);
  static_assert(FileRecoverUtilBase::kScanIdAt + sizeof(scanId) ==
                FileRecoverUtilBase::kHeaderSize);
  std::memcpy(header.data() + FileRecoverUtilBase::kScanIdAt, scanId.data(), scanId.size());
  return header;
}

// A write failed for want of room on the disk.
bool DiskFull(int error) {
  return error == ENOSPC || error == EDQUOT;
}

// Whether |length| bytes at |offset| lie within what a file offset reaches.
bool Addressable(uint64_t offset, uint64_t length) {
  constexpr uint64_t kMax = std::numeric_limits<off_t>::max();
  // Written as a subtraction because offset + length could wrap around and look small.
  return offset <= kMax && length <= kMax - offset;
}

}  // namespace

FileRecoverUtilBase::FileRecoverUtilBase() {
  base::RandBytes(scanId_.data(), scanId_.size());
}

FileRecoverUtilBase::~FileRecoverUtilBase() {
  // The cut needs the open descriptor, so an unfinished content is dropped before the file is
  // closed.
  CancelBlob();
  CloseAppendFile();
}

bool FileRecoverUtilBase::Init() {
  return false;
}

void FileRecoverUtilBase::Reset() {
  Release();
  Init();
}

void FileRecoverUtilBase::Release() {}

// The offset is cleared last, since CancelBlob cuts the file at it. With writeOffset_ at 0 the
// next append creates its file and refuses one that already exists at the path.
void FileRecoverUtilBase::RestartFile() {
  CancelBlob();
  CloseAppendFile();
  writeOffset_ = 0;
}

void FileRecoverUtilBase::SetFileName(const base::string16& name) {
  SetFilePath(ProfileService::GetInstance()->GetCacheFolder(), name);
}

void FileRecoverUtilBase::SetFilePath(const base::FilePath& folder,
                                      const base::string16& name) {
  // Stays empty when the folder or name is unusable and then replaces the former path too, so
  // later calls cannot go on with the old file.
  base::FilePath path;
  if (!folder.empty() && IsPlainFileName(name))
    path = folder.Append(base::StringPiece16(name));
  else if (!name.empty())
    LOG(WARNING) << "Unusable scan data file name";
  std::lock_guard<std::mutex> hold(pathLock_);
  path_ = path;
}

bool FileRecoverUtilBase::GetScanId(ScanId* id) const {
  std::lock_guard<std::mutex> hold(pathLock_);
  // Without an identity *id is left untouched, so the caller must look at the result or set a
  // value beforehand, as OpenFileForAppend does.
  if (hasScanId_)
    *id = scanId_;
  return hasScanId_;
}

void FileRecoverUtilBase::SetScanId(const ScanId* id) {
  std::lock_guard<std::mutex> hold(pathLock_);
  hasScanId_ = id != nullptr;
  scanId_ = id ? *id : ScanId{};
}

base::FilePath FileRecoverUtilBase::GetFilePath() const {
  std::lock_guard<std::mutex> hold(pathLock_);
  return path_;
}

base::string16 FileRecoverUtilBase::GetName() const {
  const base::FilePath path = GetFilePath();
  return path.empty() ? base::string16() : path.BaseName().AsUTF16();
}

void FileRecoverUtilBase::CloseAppendFile() {
  if (appendFd_ >= 0)
    close(appendFd_);
  appendFd_ = -1;
  appendPath_.clear();
}

int FileRecoverUtilBase::OpenForAppend() {
  const base::FilePath path = GetFilePath();
  if (appendFd_ >= 0) {
    // One stat instead of an open per content: the kept file serves while
    // it is still the one at the path.
    struct stat st;
    // lstat does not follow a link, so a link put at the path fails the regular-file test. Device
    // and inode tell a replaced file from the kept one even under the same name.
    if (!path.empty() && path.value() == appendPath_ &&
        lstat(path.value().c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_dev == appendDevice_ && st.st_ino == appendInode_)
      return appendFd_;
    CloseAppendFile();
  }
  if (path.empty())
    return -1;
  int fd = OpenFileForAppend(path);
  if (fd < 0)
    return -1;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return -1;
  }
  appendFd_ = fd;
  appendPath_ = path.value();
  roomKnown_ = false;  // another file, maybe on another disk
  appendDevice_ = st.st_dev;
  appendInode_ = st.st_ino;
  return fd;
}

// Opens an existing file only when writeOffset_ is above 0, that is, after contents of this run
// were stored; otherwise creates it. O_NOFOLLOW makes a link at the path fail with an error other
// than ENOENT, so nothing is created in that case.
int FileRecoverUtilBase::OpenFileForAppend(const base::FilePath& path) {
  int fd = open(path.value().c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st;
    // A file that was there before our first content is not ours to fill.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || writeOffset_ == 0) {
      LOG(ERROR) << "Scan data file not ours: " << path.value();
      close(fd);
      return -1;
    }
    return fd;
  }
  if (errno != ENOENT)
    return -1;

  // Missing (first content of the run, or removed meanwhile): a new file
  // with its header. It is never created over another one.
  plat::CreatePrivateFolder(path.DirName());
  fd = open(path.value().c_str(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return -1;
  plat::GiveToInvokingUser(path);
  ScanId scanId{};
  GetScanId(&scanId);
  const auto header = MakeHeader(scanId);
  if (!WriteAt(fd, header.data(), header.size(), 0)) {
    // errno is read before close and unlink, which may change it.
    if (DiskFull(errno))
      spaceShort_.store(true);
    close(fd);
    // Ours, made just now: a file without its header would refuse every
    // later content.
    unlink(path.value().c_str());
    return -1;
  }
  // Added rather than set: a first file moves the offset from 0 to 28, while one created again
  // after a removal at 1000 goes on at 1028. Offsets already handed out are thus not used a second
  // time.
  writeOffset_ += kHeaderSize;
  return fd;
}

int64_t FileRecoverUtilBase::AppendBlob(const uint8_t* bytes,
                                        uint32_t length) {
  // Refused while a chunked content is open, because both would write from the same writeOffset_.
  if (!bytes || length == 0 || blobOpen_)
    return kInvalidIndex;
  int fd = OpenForAppend();
  if (fd < 0)
    return kInvalidIndex;
  // Taken after OpenForAppend, which moves the offset past the header when it creates the file.
  // The first content of a new file therefore gets offset 28.
  const uint64_t offset = writeOffset_;
  if (!Addressable(offset, length) || !HasRoomFor(length) ||
      !WriteToAppendFile(bytes, length, offset)) {
    DropPartialContent();
    // The next content opens the file afresh.
    CloseAppendFile();
    return kInvalidIndex;
  }
  writeOffset_ = offset + length;
  return static_cast<int64_t>(offset);
}

bool FileRecoverUtilBase::BeginBlob() {
  if (blobOpen_)
    return false;
  if (OpenForAppend() < 0)
    return false;
  // Set only after the file is open, so a failed begin leaves nothing to finish or cancel.
  blobOpen_ = true;
  blobLength_ = 0;
  blobFailed_ = false;
  return true;
}

// Writes to the descriptor that BeginBlob got and does not check the path again, so the pieces of
// one content stay in one file. After a failure further chunks are refused until the content is
// finished or cancelled.
bool FileRecoverUtilBase::AppendBlobChunk(const uint8_t* bytes,
                                          size_t length) {
  if (!blobOpen_ || blobFailed_)
    return false;
  if (length == 0)
    return true;
  // A content is read back with a 32-bit length.
  if (!bytes || length > std::numeric_limits<uint32_t>::max() - blobLength_ ||
      appendFd_ < 0 || !Addressable(writeOffset_, blobLength_ + length) ||
      !HasRoomFor(length) ||
      !WriteToAppendFile(bytes, length, writeOffset_ + blobLength_)) {
    blobFailed_ = true;
    return false;
  }
  blobLength_ += length;
  return true;
}

int64_t FileRecoverUtilBase::FinishBlob(uint64_t* stored_length) {
  if (stored_length)
    *stored_length = 0;
  if (!blobOpen_)
    return kInvalidIndex;
  // A content without bytes also yields kInvalidIndex, but the file stays open, as there is
  // nothing to cut off.
  const bool ok = !blobFailed_ && blobLength_ > 0 && appendFd_ >= 0;
  if (blobFailed_) {
    DropPartialContent();
    CloseAppendFile();  // the next content opens the file afresh
  }
  blobOpen_ = false;
  if (!ok)
    return kInvalidIndex;
  const uint64_t offset = writeOffset_;
  writeOffset_ += blobLength_;
  if (stored_length)
    *stored_length = blobLength_;
  return static_cast<int64_t>(offset);
}

void FileRecoverUtilBase::CancelBlob() {
  if (blobOpen_)
    DropPartialContent();
  blobOpen_ = false;
  blobLength_ = 0;
  blobFailed_ = false;
}

void FileRecoverUtilBase::SetSpaceQuery(SpaceQuery query) {
  spaceQuery_ = std::move(query);
  // The last reading came from the former source, so the next write must ask again.
  roomKnown_ = false;
}

// static
uint64_t FileRecoverUtilBase::SpaceMargin(uint64_t diskBytes) {
  // The 5 % part takes over above 20 GiB: a 10 GiB disk keeps 1 GiB free, a 100 GiB disk 5 GiB.
  return std::max<uint64_t>(uint64_t{1} << 30, diskBytes / 20);
}

// Books |length| against the last reading before the write happens. With 10 MiB of room, a 4 MiB
// write leaves 6; a following 8 MiB write forces a new reading, and is refused only if that one is
// too small as well. Needs appendPath_, so OpenForAppend comes first.
bool FileRecoverUtilBase::HasRoomFor(uint64_t length) {
  if (!roomKnown_ || length > room_ || writtenSinceReading_ >= kSpaceReadEvery) {
    uint64_t available = 0;
    uint64_t total = 0;
    roomKnown_ = spaceQuery_ ? spaceQuery_(base::FilePath(appendPath_), &available, &total)
                             : plat::GetPathDiskSpace(appendPath_, &available, &total);
    // Unknown: not held back (a full disk is still told by the write).
    if (!roomKnown_)
      return true;
    const uint64_t margin = SpaceMargin(total);
    room_ = available > margin ? available - margin : 0;
    writtenSinceReading_ = 0;
  }
  if (length > room_) {
    spaceShort_.store(true);
    return false;
  }
  room_ -= length;
  writtenSinceReading_ += length;
  return true;
}

bool FileRecoverUtilBase::WriteToAppendFile(const uint8_t* bytes, uint64_t length,
                                            uint64_t offset) {
  if (WriteAt(appendFd_, bytes, length, offset))
    return true;
  if (DiskFull(errno))
    spaceShort_.store(true);
  return false;
}

void FileRecoverUtilBase::DropPartialContent() {
  struct stat st;
  // With writeOffset_ at 1028 and a file of 5000 bytes, the file is cut to 1028; the header is
  // never cut. If the cut fails, the next content still starts at writeOffset_ and writes over the
  // remains.
  if (appendFd_ >= 0 && fstat(appendFd_, &st) == 0 &&
      static_cast<uint64_t>(st.st_size) > writeOffset_ && writeOffset_ >= kHeaderSize &&
      ftruncate(appendFd_, static_cast<off_t>(writeOffset_)) != 0)
    LOG(WARNING) << "Scan data file keeps a failed content: " << strerror(errno);
}

// Takes ownership of |fd|. |size| is the length at opening, so contents appended later lie outside
// this reader.
FileRecoverUtilBase::DataReader::DataReader(int fd, uint64_t size, uint32_t format,
                                             const ScanId& scanId)
    : fd_(fd), size_(size), format_(format), scanId_(scanId) {}

FileRecoverUtilBase::DataReader::~DataReader() {
  close(fd_);
}

bool FileRecoverUtilBase::DataReader::Read(uint64_t at, uint8_t* out, size_t count) const {
  if (at > size_ || count > size_ - at)
    return false;
  return ReadAt(fd_, out, count, at);
}

std::unique_ptr<FileRecoverUtilBase::DataReader> FileRecoverUtilBase::OpenData(
    ContentError* why) const {
  ContentError unused;
  if (!why)
    why = &unused;
  const base::FilePath path = GetFilePath();
  if (path.empty()) {
    *why = ContentError::kNoDataFile;
    return nullptr;
  }
  // Without waiting: a FIFO or a device at the path would hold the open.
  int fd = open(path.value().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = errno == ENOENT ? ContentError::kNoDataFile : ContentError::kDataFileUnreadable;
    return nullptr;
  }
  struct stat st;
  std::array<uint8_t, kHeaderSize> header{};
  // A file shorter than the header fails in ReadAt and is reported as unreadable, not as missing.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      !ReadAt(fd, header.data(), header.size(), 0) ||
      std::memcmp(header.data(), kMagic, sizeof(kMagic)) != 0) {
    close(fd);
    *why = ContentError::kDataFileUnreadable;
    return nullptr;
  }
  // The format is only passed on; a caller that depends on it must check format() itself.
  const uint32_t format = uint32_t{header[8]} | uint32_t{header[9]} << 8 |
                          uint32_t{header[10]} << 16 | uint32_t{header[11]} << 24;
  ScanId scanId;
  std::memcpy(scanId.data(), header.data() + kScanIdAt, scanId.size());
  *why = ContentError::kNone;
  return std::make_unique<DataReader>(fd, static_cast<uint64_t>(st.st_size), format, scanId);
}

std::unique_ptr<uint8_t[]> FileRecoverUtilBase::ReadBlob(
    int64_t offset, uint32_t length) const {
  // Also turns away kInvalidIndex, which is below the header size.
  if (length == 0 || offset < static_cast<int64_t>(kHeaderSize))
    return nullptr;
  std::unique_ptr<DataReader> data = OpenData();
  const uint64_t start = static_cast<uint64_t>(offset);
  // In a file of 128 bytes, offset 100 allows a length of 28 but not 29. The first test keeps the
  // subtraction from wrapping.
  if (!data || start > data->size() || length > data->size() - start)
    return nullptr;
  std::unique_ptr<uint8_t[]> result(new (std::nothrow) uint8_t[length]);
  if (result && !data->Read(start, result.get(), length))
    result.reset();
  return result;
}
