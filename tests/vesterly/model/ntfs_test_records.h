/*
 * Builds raw NTFS structures in memory for tests: the value of an attribute list, and whole file
 * records with resident and non-resident attributes. The builder's add methods lay attributes one
 * behind the other through Begin, which checks the room, writes the common header and moves the
 * write position on. They return the builder, so calls can be chained. Build comes last: it ends
 * the attributes and swaps the sector ends in a copy, so the builder can be changed and built
 * again.
 */
#ifndef TESTS_VESTERLY_MODEL_NTFS_TEST_RECORDS_H_
#define TESTS_VESTERLY_MODEL_NTFS_TEST_RECORDS_H_

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// One entry of an attribute list.
struct ListEntry {
  uint32_t type;
  uint64_t record;  // the record that holds the attribute
  uint16_t id;
  std::u16string name;
};

// The value of an attribute list with |entries|.
inline std::vector<uint8_t> AttributeList(const std::vector<ListEntry>& entries) {
  std::vector<uint8_t> out;
  for (const ListEntry& e : entries) {
    const size_t at = out.size();
    // Padded to a multiple of 8, since the next entry starts where this one ends. Without a name,
    // 0x1A = 26 bytes become 32; with four UTF-16 units, 34 become 40.
    const size_t length = (0x1A + e.name.size() * 2 + 7) & ~size_t{7};
    out.resize(at + length, 0);
    auto put = [&out, at](size_t offset, uint64_t v, int width) {
      for (int i = 0; i < width; ++i) out[at + offset + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, e.type, 4);
    put(4, length, 2);
    put(6, e.name.size(), 1);
    put(7, 0x1A, 1);
    // Six bytes take the low 48 bits of the record number; the two above them, the sequence number
    // in NTFS, stay zero from the resize.
    put(0x10, e.record, 6);
    put(0x18, e.id, 2);
    for (size_t i = 0; i < e.name.size(); ++i) put(0x1A + 2 * i, e.name[i], 2);
  }
  return out;
}

// Builds MFT records byte by byte, the way the volume stores them (with the
// update sequence applied at each sector end).
class RecordBuilder {
 public:
  static constexpr uint16_t kUsn = 0x4D4D;

  explicit RecordBuilder(uint32_t size = 1024, uint16_t flags = 0)
      : bytes_(size, 0) {
    std::memcpy(bytes_.data(), "FILE", 4);
    Put16(0x04, 0x30);                 // update sequence array
    // One slot for the sequence value and one per 512-byte sector: 1024 bytes give 3, so the array
    // takes 0x30 to 0x35 and ends before the first attribute at 0x38.
    Put16(0x06, 1 + size / 512);       // its count
    Put16(0x10, 1);                    // sequence number
    Put16(0x14, 0x38);                 // first attribute
    Put16(0x16, flags);
    Put32(0x1C, size);
    at_ = 0x38;
  }

  RecordBuilder& StandardInformation(uint64_t created, uint64_t written) {
    std::vector<uint8_t> v(48, 0);
    Set64(v, 0, created);
    Set64(v, 8, written);
    return Resident(0x10, v);
  }

  RecordBuilder& FileName(const std::u16string& name, uint64_t parent,
                          uint8_t nameSpace = 1, uint32_t flags = 0, uint16_t id = 0) {
    std::vector<uint8_t> v(0x42 + name.size() * 2, 0);
    // The top 16 bits hold sequence number 1, the one the constructor writes into a record at
    // 0x10.
    Set64(v, 0, parent | (uint64_t{1} << 48));
    Set32(v, 0x38, flags);
    v[0x40] = static_cast<uint8_t>(name.size());
    v[0x41] = nameSpace;
    for (size_t i = 0; i < name.size(); ++i) {
      v[0x42 + 2 * i] = static_cast<uint8_t>(name[i]);
      v[0x43 + 2 * i] = static_cast<uint8_t>(name[i] >> 8);
    }
    return Resident(0x30, v, u"", id);
  }

  // A resident attribute of |type| with |value|.
  RecordBuilder& Resident(uint32_t type, const std::vector<uint8_t>& value,
                          const std::u16string& name = u"", uint16_t id = 0) {
    uint32_t nameBytes = static_cast<uint32_t>(name.size() * 2);
    uint32_t valueOffset = Round8(0x18 + nameBytes);
    uint32_t length = Round8(valueOffset + static_cast<uint32_t>(value.size()));
    // An id of 0 asks for the next automatic number, counted from 0 per builder. Ids given by the
    // caller don't advance that count, so the two kinds can coincide.
    size_t a = Begin(type, length, false, name, 0x18, id ? id : nextId_++);
    Put32(a + 0x10, static_cast<uint32_t>(value.size()));
    Put16(a + 0x14, static_cast<uint16_t>(valueOffset));
    std::memcpy(bytes_.data() + a + valueOffset, value.data(), value.size());
    last_ = a;
    return *this;
  }

  RecordBuilder& ResidentData(const std::vector<uint8_t>& value,
                              const std::u16string& name = u"") {
    return Resident(0x80, value, name);
  }

  // A non-resident attribute with the given run list bytes (end marker
  // included by the caller).
  RecordBuilder& NonResident(uint32_t type, const std::vector<uint8_t>& runs,
                             uint64_t dataSize, const std::u16string& name = u"",
                             uint8_t compressionUnit = 0, uint16_t id = 0) {
    uint32_t nameBytes = static_cast<uint32_t>(name.size() * 2);
    uint32_t runOffset = Round8(0x40 + nameBytes);
    uint32_t length = Round8(runOffset + static_cast<uint32_t>(runs.size()));
    size_t a = Begin(type, length, true, name, 0x40, id ? id : nextId_++);
    Put16(a + 0x20, static_cast<uint16_t>(runOffset));
    bytes_[a + 0x22] = compressionUnit;
    // The three size fields get the same value; the allocated one is not rounded up to whole
    // clusters.
    Put64(a + 0x28, dataSize);
    Put64(a + 0x30, dataSize);
    Put64(a + 0x38, dataSize);
    std::memcpy(bytes_.data() + a + runOffset, runs.data(), runs.size());
    last_ = a;
    return *this;
  }

  // Offset of the attribute added last.
  size_t last() const { return last_; }

  // Ends the attributes and applies the update sequence. The result is what
  // lies on the volume.
  std::vector<uint8_t> Build() {
    Put32(at_, 0xFFFFFFFFu);
    // The used size includes the 8 bytes kept for the end marker. It is written anew here, so an
    // earlier change to 0x18 is lost.
    Put32(0x18, static_cast<uint32_t>(at_ + 8));
    std::vector<uint8_t> out = bytes_;
    uint16_t count = Get16(out, 0x06);
    uint16_t array = Get16(out, 0x04);
    SetAt16(out, array, kUsn);
    for (uint16_t i = 1; i < count; ++i) {
      // For 1024 bytes the loop saves offset 510 in the slot at 0x32 and 1022 in the one at 0x34.
      // Count and array position are read from the record, so values a test has put there take
      // effect; sectors past the record's end stop the loop.
      size_t pos = 510 + size_t{i - 1u} * 512;
      if (pos + 2 > out.size()) break;
      SetAt16(out, array + 2 * i, Get16(out, pos));
      SetAt16(out, pos, kUsn);
    }
    return out;
  }

  // Raw access, for crafting bad fields.
  std::vector<uint8_t>& bytes() { return bytes_; }
  void Put16(size_t at, uint16_t v) { SetAt16(bytes_, at, v); }
  void Put32(size_t at, uint32_t v) { Set32(bytes_, at, v); }
  void Put64(size_t at, uint64_t v) { Set64(bytes_, at, v); }

 private:
  static uint32_t Round8(uint32_t v) { return (v + 7) & ~7u; }
  static uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
  }
  static void SetAt16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  static void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  static void Set64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }

  size_t Begin(uint32_t type, uint32_t length, bool nonResident,
               const std::u16string& name, uint32_t nameOffset, uint16_t id) {
    // The 8 bytes kept free are for Build's end marker: a 1024-byte record has room for 1024 - 56
    // - 8 = 960 bytes of attributes. The throw comes before the first write to the record.
    if (at_ + length + 8 > bytes_.size()) throw std::length_error("record full");
    size_t a = at_;
    Put32(a, type);
    Put32(a + 4, length);
    bytes_[a + 8] = nonResident ? 1 : 0;
    bytes_[a + 9] = static_cast<uint8_t>(name.size());
    Put16(a + 0x0A, static_cast<uint16_t>(name.empty() ? 0 : nameOffset));
    Put16(a + 0x0E, id);
    for (size_t i = 0; i < name.size(); ++i)
      Put16(a + nameOffset + 2 * i, static_cast<uint16_t>(name[i]));
    at_ += length;
    return a;
  }

  std::vector<uint8_t> bytes_;
  size_t at_;
  size_t last_ = 0;
  uint16_t nextId_ = 0;
};

#endif  // TESTS_VESTERLY_MODEL_NTFS_TEST_RECORDS_H_
