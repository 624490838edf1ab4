/*
 * Turns a caller's settings into the record the container writer takes, choosing between a source
 * file and a text as payload. The record points into this object's buffer or text, so it holds
 * only while this object lives and until the next build or change of text.
 */
#include "common/DatLibEncodeFileParam.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

#include "base/files/file_path.h"
#include "common/DatLibContent.h"

DatLibEncodeFileParam::DatLibEncodeFileParam(std::string payloadText,
                                             uint32_t wordA, uint32_t wordB,
                                             uint32_t wordC, uint32_t wordD,
                                             uint8_t key)
    : wordA_(wordA),
      wordB_(wordB),
      wordC_(wordC),
      wordD_(wordD),
      key_(key),
      payloadText_(std::move(payloadText)) {}

DatLibEncodeFileParam::~DatLibEncodeFileParam() = default;

bool DatLibEncodeFileParam::ReadSourceFile() {
  std::vector<char>().swap(fileBuffer_);
  base::FilePath path = base::FilePath::FromUTF16(sourcePath_);
  int fd = open(path.value().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // The format's 32-bit total size counts the header too, which leaves 4294967295 - 80 =
  // 4294967215 bytes for the payload.
  constexpr uint64_t kMaxPayload =
      std::numeric_limits<uint32_t>::max() - kDatLibHeaderSize;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<uint64_t>(st.st_size) <= kMaxPayload;
  if (ok) {
    fileBuffer_.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (ok && done < fileBuffer_.size()) {
      ssize_t n = read(fd, fileBuffer_.data() + done, fileBuffer_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // A read of 0 bytes here means the file shrank after fstat; a partial payload is not kept.
      if (n <= 0)
        ok = false;
      else
        done += static_cast<size_t>(n);
    }
  }
  close(fd);
  if (!ok) std::vector<char>().swap(fileBuffer_);
  return ok;
}

void DatLibEncodeFileParam::BuildWriterParams(DatLibWriteRecord* record) {
  record->wordA = wordA_;
  record->wordB = wordB_;
  record->wordC = wordC_;
  record->wordD = wordD_;
  record->wordE = 0;
  record->wordF = 0;
  record->key = key_;
  record->payload = nullptr;
  record->length = 0;
  // A file that cannot be read leaves a null payload of length 0, the same as no path at all, and
  // the writer accepts that as an empty payload.
  if (!sourcePath_.empty() && ReadSourceFile()) {
    record->payload = fileBuffer_.data();
    record->length = static_cast<uint32_t>(fileBuffer_.size());
  }
  // A text too long for the format is passed over, and a payload read from the file then stays.
  if (!payloadText_.empty() &&
      payloadText_.size() <= std::numeric_limits<uint32_t>::max() - kDatLibHeaderSize) {
    record->payload = payloadText_.data();
    record->length = static_cast<uint32_t>(payloadText_.size());
  }
}
