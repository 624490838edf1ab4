#ifndef VESTERLY_MODEL_WALKPROGRESS_H_
#define VESTERLY_MODEL_WALKPROGRESS_H_

#include <algorithm>
#include <cstdint>

#include "model/WalkShare.h"

class ScanProgressMeter;

// The progress of a folder-tree walk (FAT, exFAT) as its meter is told it:
// the share of the tree walked; once the work of the whole walk is known
// (clusters read, files found), the share of it done, up to the end of the
// share being walked (a walk that finds more than was known goes on by its
// shares). A deleted folder of unknown length goes through half its share by
// its walk's shares and half by the clusters its walk reaches and reads from
// its first cluster to the volume's end: its files' data and its later
// clusters lie after it, in the order they were given out.
class WalkProgress {
 public:
  // A found file counts as reading this many bytes: the scan thread holds
  // each for a few milliseconds, about the time a MiB takes to read.
  static constexpr uint64_t kFoundFileBytes = 1u << 20;

  // |meter| may be null: nothing is told. |clusterBytes|: the volume's.
  explicit WalkProgress(ScanProgressMeter* meter = nullptr, uint64_t clusterBytes = 0)
      : meter_(meter),
        fileWork_(clusterBytes ? std::max<uint64_t>(1, kFoundFileBytes / clusterBytes) : 1) {}

  // The walk of |share| of the tree (0 to 1) begins.
  void Walking(const WalkShare& share);
  // The walk has read |count| clusters from |cluster| on.
  void ClustersRead(uint64_t cluster, uint64_t count);
  // A found file has been reported.
  void FileFound();
  // The work done so far, in clusters read (a found file as kFoundFileBytes).
  uint64_t work() const { return read_ + files_ * fileWork_; }
  // The whole walk reads |clusters| clusters and reports |files| files
  // (nothing: not known).
  void SetWorkAhead(uint64_t clusters, uint64_t files);

  // The deleted folder of unknown length whose walk begins now: its |share|
  // goes half by the walk's shares within it and half by the clusters
  // reached and read from |first| up to |end|. False (nothing changes)
  // for an empty share or span, and while such a folder's walk is under way:
  // the folders below it go with it.
  bool BeginSpan(const WalkShare& share, uint64_t first, uint64_t end);
  void EndSpan();

  // BeginSpan for its lifetime; |progress| null: none.
  class Span {
   public:
    Span(WalkProgress* progress, const WalkShare& share, uint64_t first, uint64_t end)
        : progress_(progress && progress->BeginSpan(share, first, end) ? progress : nullptr) {}
    ~Span() {
      if (progress_) progress_->EndSpan();
    }
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;

   private:
    WalkProgress* progress_;
  };

 private:
  void Tell();
  // Moves walked_ on by the span's walk.
  void TellSpan();

  ScanProgressMeter* meter_;
  double walked_ = 0.0;
  double walkingTo_ = 1.0;  // the end of the share being walked
  uint64_t fileWork_;
  uint64_t read_ = 0;
  uint64_t files_ = 0;
  uint64_t workAhead_ = 0;
  bool inSpan_ = false;
  WalkShare span_;
  uint64_t spanFirst_ = 0;
  uint64_t spanEnd_ = 0;
  uint64_t spanReached_ = 0;     // clusters from spanFirst_ reached
  double spanWalked_ = 0.0;      // of span_, by the walk's shares
  uint64_t spanReadBefore_ = 0;  // read_ when the span began
};

#endif  // VESTERLY_MODEL_WALKPROGRESS_H_
