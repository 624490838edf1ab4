#ifndef COMMON_DATLIBCONTENT_H_
#define COMMON_DATLIBCONTENT_H_

#include <stdint.h>

#include <array>

#include "base/strings/string16.h"

// Size of the container header.
constexpr uint32_t kDatLibHeaderSize = 80;

// What the container reader hands back: the header as read and the
// unscrambled payload, followed by one 0 byte.
class DatLibContent {
 public:
  DatLibContent();
  virtual ~DatLibContent();
  DatLibContent(const DatLibContent&) = delete;
  DatLibContent& operator=(const DatLibContent&) = delete;

  std::array<uint8_t, kDatLibHeaderSize>& header() { return header_; }
  const std::array<uint8_t, kDatLibHeaderSize>& header() const { return header_; }

  // Null until a payload was read.
  char* payload() const { return payload_; }
  uint32_t length() const { return length_; }

  // Takes |payload| (allocated with new[], |length| bytes and one 0 byte
  // after them); a payload held before is released first.
  void SetPayload(char* payload, uint32_t length);
  // Releases the payload when owned; clears it in any case.
  void ResetPayload();

  // When cleared, the payload is the caller's to delete[] and the destructor
  // leaves it alone.
  bool owns_payload() const { return ownsPayload_; }
  void set_owns_payload(bool owns) { ownsPayload_ = owns; }

 private:
  std::array<uint8_t, kDatLibHeaderSize> header_;
  char* payload_;
  uint32_t length_;
  bool ownsPayload_;
};

// The same, with the payload read as UTF-8 text.
class DatLibTextContent : public DatLibContent {
 public:
  const base::string16& text() const { return text_; }
  void set_text(base::string16 text) { text_ = std::move(text); }

 private:
  base::string16 text_;
};

#endif  // COMMON_DATLIBCONTENT_H_
