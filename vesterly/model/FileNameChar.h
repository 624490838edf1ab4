#ifndef VESTERLY_MODEL_FILENAMECHAR_H_
#define VESTERLY_MODEL_FILENAMECHAR_H_

// A character a long (FAT) or exFAT file name may hold.
inline bool IsFileNameChar(char16_t c) {
  if (c < 0x20) return false;
  for (char16_t bad : u"\"*/:<>?\\|")
    if (bad != 0 && c == bad) return false;
  return true;
}

#endif  // VESTERLY_MODEL_FILENAMECHAR_H_
