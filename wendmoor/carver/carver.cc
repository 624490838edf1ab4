/*
 * Scans a source block by block, looks for file starts at sector boundaries and passes each
 * measured file on for reporting. The first byte of a sector selects the recognisers to try,
 * Matches checks the head and Measure finds the length. Finds go to FoundFiles, which is told how
 * far the scan has come, and from there to the Reporter, which reads the contents.
 */
#include "wendmoor/carver/carver.h"

#include <algorithm>
#include <utility>

#include "wendmoor/carver/data_view.h"
#include "wendmoor/carver/found_files.h"

namespace wendmoor {

std::vector<std::unique_ptr<Recogniser>> MakeRecognisers() {
  std::vector<std::unique_ptr<Recogniser>> all;
  for (auto make : {MakeJpegRecogniser, MakePngRecogniser, MakeGifRecogniser, MakeBmpRecogniser,
                    MakeTiffRecogniser, MakeRiffRecogniser, MakeMpegAudioRecogniser,
                    MakeFlacRecogniser, MakeOggRecogniser, MakePdfRecogniser, MakeOle2Recogniser,
                    MakeZipRecogniser, MakeRtfRecogniser, MakeIsoMediaRecogniser,
                    MakeMatroskaRecogniser, MakeFlvRecogniser, MakeRarRecogniser,
                    MakeSevenZipRecogniser, MakeGzipRecogniser})
    all.push_back(make());
  return all;
}

Carver::Carver() : Carver(MakeRecognisers()) {}

Carver::Carver(std::vector<std::unique_ptr<Recogniser>> recognisers)
    : recognisers_(std::move(recognisers)) {
  // The cast keeps bytes from 0x80 up from becoming negative indices. The pointers stay valid
  // because recognisers_ owns the objects.
  for (const auto& r : recognisers_)
    for (char c : r->FirstBytes()) byFirstByte_[static_cast<uint8_t>(c)].push_back(r.get());
}

Carver::~Carver() = default;

size_t Carver::Run(ByteSource* source, const uint32_t* stopFlag, const CarvedFileSink& sink,
                   ByteSource* contentSource) {
  DataView view(source, stopFlag);
  if (workTerms_) view.SetWorkTerms(workTerms_->first, workTerms_->second);
  Reporter reporter(contentSource ? contentSource : source, stopFlag, sink, pauseGate_);
  FoundFiles files(&reporter, stopFlag);
  uint64_t pos = 0;
  // The work is the bytes read: those passed, and those read around
  // candidates (a search for an end marker may read far ahead), which are
  // told as they are read.
  const auto tell = [&] {
    // |pos| is capped because skipping an unreadable last block can carry it past the end.
    if (progress_)
      progress_(std::min(pos, view.size()) + view.asideRead(), view.size() + view.asideRead());
  };
  view.SetAsideObserver(tell);
  while (pos < view.size() && !view.Stopped()) {
    if (pauseGate_) pauseGate_();
    const uint8_t* block = nullptr;
    const size_t length = view.LoadBlock(pos, &block);
    if (length == 0) {
      // An unreadable block is passed over.
      if (view.Stopped()) break;
      pos += DataView::kBlockSize;
      tell();
      continue;
    }
    const uint64_t blockStart = pos;
    for (size_t at = 0; at < length; at += kSectorSize) {
      const uint8_t* head = block + at;
      const auto& candidates = byFirstByte_[head[0]];
      if (candidates.empty()) continue;
      const uint64_t offset = blockStart + at;
      // The head is shorter near the end of a block, so Matches must respect the size it is given.
      const size_t headSize = std::min(Recogniser::kHeadSize, length - at);
      std::optional<Carved> found;
      for (const Recogniser* r : candidates) {
        if (!r->Matches(head, headSize)) continue;
        view.BeginStart(offset, r);
        try {
          found = r->Measure(view, offset);
        } catch (const WorkSpent&) {
          // Less is reported, never a walk cut short.
          found.reset();
        }
        // The first recogniser with a result wins, so their order in the list decides between
        // rivals.
        if (found) break;
      }
      if (!found || found->length == 0 || found->length > kMaxFileSize) continue;
      // The position is told before the new file is handed over.
      files.Reached(offset);
      files.Found(offset, std::move(*found));
    }
    pos = blockStart + length;
    files.Reached(pos);
    tell();
  }
  // After a stop the files still held are not finished, but the reporter below is.
  if (!view.Stopped()) files.Finish();
  work_ = view.work();
  return reporter.Finish();
}

std::string CarvedFileName(uint64_t offset, const std::string& extension) {
  // A file that starts three sectors in is named "f3.", then its extension.
  return "f" + std::to_string(offset / kSectorSize) + "." + extension;
}

}  // namespace wendmoor
