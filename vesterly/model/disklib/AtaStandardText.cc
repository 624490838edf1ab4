/*
 * Turns words of the ATA identify block into display texts for the transfer mode and for the major
 * and minor version of the standard. The functions work only on the words they are given and hand
 * the texts out through pointers. The transfer mode and major version functions also return a
 * number.
 */
#include <iterator>

#include "model/disklib/DiskAtaSmart.h"
#include "model/disklib/DiskText.h"

namespace {

struct MinorVersionName {
  uint16_t code;
  const char16_t* text;
};

// The scan in GetAtaMinorVersionText compares row by row, so the rows need no sorting; if a code
// appeared twice, the first row would win.
const MinorVersionName kMinorVersions[] = {
    {0x0000, u"----"},
    {0x0001, u"ATA (ATA-1) X3T9.2 781D prior to revision 4"},
    {0x0002, u"ATA-1 published, ANSI X3.221-1994"},
    {0x0003, u"ATA (ATA-1) X3T10 781D revision 4"},
    {0x0004, u"ATA-2 published, ANSI X3.279-1996"},
    {0x0005, u"ATA-2 X3T10 948D prior to revision 2k"},
    {0x0006, u"ATA-3 X3T10 2008D revision 1"},
    {0x0007, u"ATA-2 X3T10 948D revision 2k"},
    {0x0008, u"ATA-3 X3T10 2008D revision 0"},
    {0x0009, u"ATA-2 X3T10 948D revision 3"},
    {0x000A, u"ATA-3 published, ANSI X3.298-199x"},
    {0x000B, u"ATA-3 X3T10 2008D revision 6"},
    {0x000C, u"ATA-3 X3T13 2008D revision 7 and 7a"},
    {0x000D, u"ATA/ATAPI-4 X3T13 1153D version 6"},
    {0x000E, u"ATA/ATAPI-4 T13 1153D version 13"},
    {0x000F, u"ATA/ATAPI-4 X3T13 1153D version 7"},
    {0x0010, u"ATA/ATAPI-4 T13 1153D version 18"},
    {0x0011, u"ATA/ATAPI-4 T13 1153D version 15"},
    {0x0012, u"ATA/ATAPI-4 published, ANSI INCITS 317-1998"},
    {0x0013, u"ATA/ATAPI-5 T13 1321D version 3"},
    {0x0014, u"ATA/ATAPI-4 T13 1153D version 14"},
    {0x0015, u"ATA/ATAPI-5 T13 1321D version 1"},
    {0x0016, u"ATA/ATAPI-5 published, ANSI INCITS 340-2000"},
    {0x0017, u"ATA/ATAPI-4 T13 1153D version 17"},
    {0x0018, u"ATA/ATAPI-6 T13 1410D version 0"},
    {0x0019, u"ATA/ATAPI-6 T13 1410D version 3a"},
    {0x001A, u"ATA/ATAPI-7 T13 1532D version 1"},
    {0x001B, u"ATA/ATAPI-6 T13 1410D version 2"},
    {0x001C, u"ATA/ATAPI-6 T13 1410D version 1"},
    {0x001D, u"ATA/ATAPI-7 published ANSI INCITS 397-2005."},
    {0x001E, u"ATA/ATAPI-7 T13 1532D version 0"},
    {0x001F, u"ACS-3 Revision 3b"},
    {0x0021, u"ATA/ATAPI-7 T13 1532D version 4a"},
    {0x0022, u"ATA/ATAPI-6 published, ANSI INCITS 361-2002"},
    {0x0027, u"ATA8-ACS version 3c"},
    {0x0028, u"ATA8-ACS version 6"},
    {0x0029, u"ATA8-ACS version 4"},
    {0x0031, u"ACS-2 Revision 2"},
    {0x0033, u"ATA8-ACS version 3e"},
    {0x0039, u"ATA8-ACS version 4c"},
    {0x0042, u"ATA8-ACS version 3f"},
    {0x0052, u"ATA8-ACS version 3b"},
    {0x005E, u"ACS-4 Revision 5"},
    {0x006D, u"ACS-3 Revision 4"},
    {0x0082, u"ACS-2 published, ANSI INCITS 482-2012"},
    {0x0107, u"ATA8-ACS version 2d"},
    {0x010A, u"ACS-3 published, ANSI INCITS 522-2014"},
    {0x0110, u"ACS-2 Revision 3"},
    {0x011B, u"ACS-3 Revision 4"},
    {0xFFFF, u"----"},
};

}  // namespace

// Later steps overrule earlier ones: DMA, then UDMA, then the serial link. The returned code
// follows the fastest supported mode: 1 when nothing is found, 2 for PIO/DMA, 3 to 9 for UDMA/16
// to UDMA/133, and 10 to 12 for SATA/150 to SATA/600. Each output pointer may be null.
int32_t DiskAtaSmart::GetTransferModeText(uint16_t w63, uint16_t w76, uint16_t w77,
                                          uint16_t w88, base::string16* currentMode,
                                          base::string16* maxMode,
                                          base::string16* interfaceText,
                                          int32_t* interfaceType) {
  base::string16 current, highest;
  base::string16 iface = u"Parallel ATA";
  int32_t type = 1;
  int32_t code = 1;

  if (w63 & 0x0700) {
    current = highest = u"PIO/DMA";
    code = 2;
  }

  static const char16_t* const kUdma[] = {u"UDMA/16", u"UDMA/25", u"UDMA/33", u"UDMA/44",
                                          u"UDMA/66", u"UDMA/100", u"UDMA/133"};
  // The low byte of word 88 lists the supported modes and the high byte the active one. With
  // 0x203F the highest low bit is 5, giving UDMA/100 and code 8, and bit 13 makes the current mode
  // UDMA/100 too.
  for (int bit = 6; bit >= 0; --bit) {
    if (w88 & (1u << bit)) {
      highest = kUdma[bit];
      code = 3 + bit;
      break;
    }
  }
  for (int bit = 6; bit >= 0; --bit) {
    if (w88 & (1u << (bit + 8))) {
      current = kUdma[bit];
      break;
    }
  }

  if (w76 != 0x0000 && w76 != 0xFFFF) {
    current = highest = u"SATA/150";
    iface = u"Serial ATA";
    type = 2;
  }

  // Tested from the highest bit down, as a drive can set one for each speed it supports. The
  // current speed stays open until word 77 is read below: 0x000E here and 0x0006 there give
  // SATA/600 for both, while 0x0004 there lowers only the current one to SATA/300.
  if (w76 & 0x0010) {
    current = highest = u"----";
    code = 0;
  } else if (w76 & 0x0008) {
    current = u"----";
    highest = u"SATA/600";
    code = 12;
  } else if (w76 & 0x0004) {
    current = u"----";
    highest = u"SATA/300";
    code = 11;
  } else if (w76 & 0x0002) {
    current = u"----";
    highest = u"SATA/150";
    code = 10;
  }

  switch ((w77 >> 1) & 7) {
    case 3: current = u"SATA/600"; break;
    case 2: current = u"SATA/300"; break;
    case 1: current = u"SATA/150"; break;
    default: break;
  }

  if (currentMode) *currentMode = current;
  if (maxMode) *maxMode = highest;
  if (interfaceText) *interfaceText = iface;
  if (interfaceType) *interfaceType = type;
  return code;
}

// The highest set bit from 14 down to 1 is the version: 0x01F0 has bits 4 to 8 set and gives 8,
// ATA8-ACS. 0xFFFF returns 0 without touching text, while a word with no such bit returns 0 and
// writes dashes. From 11 up the number comes with an empty text.
int32_t DiskAtaSmart::GetAtaMajorVersionText(uint16_t w80, base::string16* text) {
  if (w80 == 0xFFFF) return 0;
  int n = 0;
  for (int bit = 14; bit >= 1; --bit) {
    if (w80 & (1u << bit)) {
      n = bit;
      break;
    }
  }
  base::string16 out;
  if (n == 0) {
    out = u"----";
  } else if (n >= 11) {
    out.clear();
  } else if (n == 10) {
    out = u"ACS-3";
  } else if (n == 9) {
    out = u"ACS-2";
  } else if (n == 8) {
    out = u"ATA8-ACS";
  } else if (n >= 4) {
    out = u"ATA/ATAPI-" + disktext::Decimal(n);
  } else {
    out = u"ATA-" + disktext::Decimal(n);
  }
  if (text) *text = out;
  return n;
}

// A code missing from the table still shows its value: 0x1234 becomes ---- [1234h].
void DiskAtaSmart::GetAtaMinorVersionText(uint16_t w81, base::string16* text) {
  if (!text) return;
  for (const auto& entry : kMinorVersions) {
    if (entry.code == w81) {
      *text = entry.text;
      return;
    }
  }
  *text = u"---- [" + disktext::Hex(w81, 4) + u"h]";
}
