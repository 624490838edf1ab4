/*
 * Maps command types to their tags and reads 16-bit words from IDENTIFY blocks.
 */
#include "model/disklib/DiskSmartInfo.h"

#include <iterator>

#include "base/le_bytes.h"

const char16_t* CommandTypeTag(int32_t commandType) {
  // Indexed by CommandTypeCode, so positions must not shift: 4 is "sa", 19 is "na".
  static const char16_t* const kTags[] = {
      u"un", u"pd", u"sm", u"si", u"sa", u"sp", u"io", u"l1", u"l2", u"jm",
      u"cy", u"pr", u"cs", u"cp", u"wm", u"ns", u"ni", u"sq", u"nj", u"na"};
  if (commandType < 0 || commandType >= static_cast<int32_t>(std::size(kTags))) return kTags[0];
  return kTags[commandType];
}

uint16_t IdentifyWordOf(const uint8_t* identify, size_t size, size_t n) {
  // Words are little-endian byte pairs; word 88 lies at bytes 176 and 177.
  return base::LeReader(identify, size).U16(n * 2);
}

uint16_t DiskSmartInfo::IdentifyWord(size_t n) const {
  return IdentifyWordOf(IdentifyDevice.data(), IdentifyDevice.size(), n);
}
