#ifndef COMMON_DATLIBENCODEFILEPARAM_H_
#define COMMON_DATLIBENCODEFILEPARAM_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "base/strings/string16.h"

// What the container writer takes. The payload is borrowed: it must stay
// valid while the record is used, and the writer never changes it.
struct DatLibWriteRecord {
  uint32_t wordA = 0;
  uint32_t wordB = 0;
  uint32_t wordC = 0;
  uint32_t wordE = 0;
  uint32_t wordF = 0;
  uint32_t wordD = 0;
  const char* payload = nullptr;
  uint32_t length = 0;
  uint8_t key = 0;
};

// What a writer caller fills in.
class DatLibEncodeFileParam {
 public:
  DatLibEncodeFileParam(std::string payloadText, uint32_t wordA, uint32_t wordB,
                        uint32_t wordC, uint32_t wordD, uint8_t key);
  virtual ~DatLibEncodeFileParam();
  DatLibEncodeFileParam(const DatLibEncodeFileParam&) = delete;
  DatLibEncodeFileParam& operator=(const DatLibEncodeFileParam&) = delete;

  // Words A to D, E and F as 0, the key, and the payload: the whole source
  // file when a source path is set (none when it cannot be read or does not
  // fit the format), replaced by the payload text when that is not empty.
  void BuildWriterParams(DatLibWriteRecord* record);

  void set_source_path(const base::string16& path) { sourcePath_ = path; }
  const base::string16& source_path() const { return sourcePath_; }
  void set_payload_text(std::string text) { payloadText_ = std::move(text); }
  const std::string& payload_text() const { return payloadText_; }

 private:
  bool ReadSourceFile();

  uint32_t wordA_;
  uint32_t wordB_;
  uint32_t wordC_;
  uint32_t wordD_;
  uint8_t key_;
  base::string16 sourcePath_;
  std::string payloadText_;
  std::vector<char> fileBuffer_;
};

#endif  // COMMON_DATLIBENCODEFILEPARAM_H_
