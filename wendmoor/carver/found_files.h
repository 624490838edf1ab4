#ifndef WENDMOOR_CARVER_FOUND_FILES_H_
#define WENDMOOR_CARVER_FOUND_FILES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "wendmoor/carver/recogniser.h"
#include "wendmoor/carver/reporter.h"

namespace wendmoor {

// Decides which of the whole files found, in the order of their offsets, are
// reported. The last one is held until the scan passes its end; files found
// inside it are part of its content, unless one runs past its end or it
// holds no files: then it was cut short, is dropped, and the files found
// after its start are taken again on their own.
class FoundFiles {
 public:
  struct File {
    uint64_t offset;
    Carved carved;
    uint64_t end() const { return offset + carved.length; }
  };
  // Files kept inside the held one, to be taken again if it is dropped.
  static constexpr size_t kMaxInside = 1u << 16;

  explicit FoundFiles(Reporter* reporter) : reporter_(reporter) {}

  // The scan has reached |offset|: the held file ends before it and is
  // reported.
  void Reached(uint64_t offset);
  void Found(uint64_t offset, Carved carved);
  // The scan has ended.
  void Finish();

 private:
  struct Held {
    File file;
    std::vector<File> inside;
  };
  void Report();

  Reporter* reporter_;
  std::optional<Held> held_;
};

}  // namespace wendmoor

#endif  // WENDMOOR_CARVER_FOUND_FILES_H_
