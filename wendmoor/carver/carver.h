#ifndef WENDMOOR_CARVER_CARVER_H_
#define WENDMOOR_CARVER_CARVER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wendmoor/carver/byte_source.h"
#include "wendmoor/carver/recogniser.h"
#include "wendmoor/carver/reporter.h"

namespace wendmoor {

// Reads a source from start to end and reports every file that one of the
// recognisers finds at a sector boundary. Files inside a reported file are
// not reported again. A file is held until the scan has passed its end: when
// a whole file found inside it ends at or past that end, or it holds no files
// and one is found inside, it was cut short and the files after its start
// are taken on their own. Files are taken as contiguous.
class Carver {
 public:
  Carver();
  // With recognisers of the caller's own (tests).
  explicit Carver(std::vector<std::unique_ptr<Recogniser>> recognisers);
  ~Carver();

  // Scans |source| until its end or until |*stopFlag| (may be null) becomes
  // non-zero. Returns the number of files reported. The contents are read
  // from |contentSource| (|source| when null) and handed to |sink| on a
  // thread of the carver's own while the scan goes on; a source that serves
  // both must allow reads from two threads at once. Every thread has ended
  // when Run returns; an exception thrown by |sink| is thrown again by Run.
  size_t Run(ByteSource* source, const uint32_t* stopFlag, const CarvedFileSink& sink,
             ByteSource* contentSource = nullptr);

  // Passed by the scan at each block and by the reporting thread before each
  // file; holds them while the scan is paused. Called from both threads.
  void SetPauseGate(PauseGate gate) { pauseGate_ = std::move(gate); }

  // Told after each block the scan has passed and as the recognisers read
  // around their candidates: the bytes passed plus those read around, of the
  // source's size plus those. Called on the thread that runs Run.
  using ProgressSink = std::function<void(uint64_t done, uint64_t total)>;
  void SetProgressSink(ProgressSink sink) { progress_ = std::move(sink); }

  // The work charged to the budget in the last run (see DataView).
  uint64_t work() const { return work_; }
  // Gives the next runs a budget of other terms (tests).
  void SetWorkTerms(uint64_t base, uint64_t perByte) { workTerms_.emplace(base, perByte); }

 private:
  PauseGate pauseGate_;
  std::optional<std::pair<uint64_t, uint64_t>> workTerms_;
  uint64_t work_ = 0;
  ProgressSink progress_;
  std::vector<std::unique_ptr<Recogniser>> recognisers_;
  // Recognisers by the first byte they accept.
  std::array<std::vector<const Recogniser*>, 256> byFirstByte_;
};

// "f<sector>.<extension>" for a file at byte |offset|.
std::string CarvedFileName(uint64_t offset, const std::string& extension);

}  // namespace wendmoor

#endif  // WENDMOOR_CARVER_CARVER_H_
