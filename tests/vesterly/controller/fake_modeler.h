#ifndef TESTS_VESTERLY_CONTROLLER_FAKE_MODELER_H_
#define TESTS_VESTERLY_CONTROLLER_FAKE_MODELER_H_

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/strings/utf_string_conversions.h"
#include "base/synchronization/waitable_event.h"
#include "model/AbstractFileSystemModeler.h"
#include "model/RecoverFileInfo.h"

namespace controller_test {

// One step of a scripted scan.
struct ScanStep {
  enum Kind { kFile, kProgress, kThrow, kGate, kWaitGate, kFail };
  Kind kind;
  std::u16string folder;  // kFile: folder relative to the root, "dir\"
  std::u16string name;    // kFile
  double percent = 0;     // kProgress
};

inline ScanStep FileStep(std::u16string folder, std::u16string name) {
  return ScanStep{ScanStep::kFile, std::move(folder), std::move(name), 0};
}
inline ScanStep ProgressStep(double percent) {
  return ScanStep{ScanStep::kProgress, u"", u"", percent};
}
inline ScanStep Step(ScanStep::Kind kind) {
  return ScanStep{kind, u"", u"", 0};
}

// A reader driven by a script. Tests keep counters of its lifetime.
class FakeModeler : public AbstractFileSystemModeler {
 public:
  struct Counters {
    std::atomic<int> closed{0};
    std::atomic<int> deleted{0};
  };

  FakeModeler(std::vector<ScanStep> steps, Counters* counters)
      : steps_(std::move(steps)), counters_(counters) {}
  ~FakeModeler() override {
    if (counters_)
      ++counters_->deleted;
  }

  int Open() override { return 1; }

  int64_t Scan(PartitionerInfo*, const std::atomic<uint32_t>* stopFlag,
               base::WaitableEvent* pauseEvent, const FileFoundCallback& onFile,
               const ScanProgressCallback& onProgress) override {
    int64_t reported = 0;
    for (const ScanStep& step : steps_) {
      if (stopFlag->load())
        break;
      switch (step.kind) {
        case ScanStep::kFile: {
          auto* file = new RecoverFileInfo();
          file->fileName = step.name;
          file->fileFullPath = step.folder;
          size_t dot = step.name.rfind(u'.');
          if (dot != std::u16string::npos)
            file->fileExt = step.name.substr(dot);
          file->dataSize = 1;
          onFile(*file);
          ++reported;
          break;
        }
        case ScanStep::kProgress:
          onProgress(step.percent, 7);
          break;
        case ScanStep::kThrow:
          throw std::runtime_error("Error decrypting");
        case ScanStep::kFail:
          // The volume's tables could not be read.
          return kScanFailed;
        case ScanStep::kGate: {
          // A pause step that does not block: passes the gate when it is
          // open (consuming the signal), then reopens it as readers do.
          gateSeen.push_back(pauseEvent->IsSignaled());
          if (beforeReopen)
            beforeReopen();
          pauseEvent->Signal();
          break;
        }
        case ScanStep::kWaitGate:
          if (aboutToWait)
            aboutToWait();
          pauseEvent->Wait();
          pauseEvent->Signal();
          break;
      }
    }
    return reported;
  }

  int Extract(const RecoverFileInfo*, const base::string16&, int*,
              const ExtractProgressCallback&) override {
    return -1;
  }
  void Close() override {
    if (counters_)
      ++counters_->closed;
  }

  std::vector<bool> gateSeen;
  // Runs between a passed gate test and the reopening of the gate.
  std::function<void()> beforeReopen;
  std::function<void()> aboutToWait;

 private:
  std::vector<ScanStep> steps_;
  Counters* counters_;
};

}  // namespace controller_test

#endif  // TESTS_VESTERLY_CONTROLLER_FAKE_MODELER_H_
