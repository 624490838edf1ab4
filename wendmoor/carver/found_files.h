#ifndef WENDMOOR_CARVER_FOUND_FILES_H_
#define WENDMOOR_CARVER_FOUND_FILES_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "wendmoor/carver/recogniser.h"
#include "wendmoor/carver/reporter.h"

namespace wendmoor {

// Decides which of the whole files found, in the order of their offsets, are
// reported. A file is kept when the first file found after it that ends at or
// past its end starts at or after that end (or none does); it was cut short
// when that file starts inside it (and is not its own tail), or when it holds
// no files and the next file starts inside it. The first file not yet decided is held until then; a
// kept file is reported with the files inside it as part of its content, a
// dropped one leaves the files found after its start to be taken on their
// own. Each file is taken up once, so the work grows with the files found.
class FoundFiles {
 public:
  struct File {
    uint64_t offset;
    Carved carved;
    uint64_t end() const { return offset + carved.length; }
  };
  // Files kept from the held one on, to be taken again if it is dropped.
  static constexpr size_t kMaxInside = 1u << 16;

  // Stops working once |*stopFlag| (may be null) is non-zero.
  explicit FoundFiles(Reporter* reporter, const uint32_t* stopFlag = nullptr)
      : reporter_(reporter), stopFlag_(stopFlag) {}

  // The scan has reached |offset|: files ending before it are kept.
  void Reached(uint64_t offset);
  void Found(uint64_t offset, Carved carved);
  // The scan has ended.
  void Finish();

  // Steps of work so far: a file taken up, decided or passed on.
  size_t steps() const { return steps_; }

 private:
  enum class Fate { kOpen, kKeep, kDrop };
  struct Entry {
    File file;
    Fate fate = Fate::kOpen;
    // Handed to the reporter (as the held file).
    bool added = false;
  };

  bool Stopped() const;
  // Decides the open files ending at or before |end| for a file found from
  // |start| to |end|: kept when |start| is at or after their end, dropped
  // when it is inside (unless the file is their own tail).
  void DecideUpTo(uint64_t start, uint64_t end);
  // Reports or drops the decided files at the front, and hands the first
  // open one over as the held file.
  void PassOn();
  void PopFront();
  Entry& At(uint64_t number) { return line_[static_cast<size_t>(number - frontNumber_)]; }

  Reporter* reporter_;
  const uint32_t* stopFlag_;
  // The held file and the files found after it, in order.
  std::deque<Entry> line_;
  // The number of the front entry; entries are numbered as they come.
  uint64_t frontNumber_ = 0;
  // Numbers of the open entries; their ends never grow towards the top.
  std::vector<uint64_t> open_;
  size_t steps_ = 0;
};

}  // namespace wendmoor

#endif  // WENDMOOR_CARVER_FOUND_FILES_H_
