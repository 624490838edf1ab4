#include "wendmoor/carver/carver.h"

#include <algorithm>
#include <utility>

#include "wendmoor/carver/data_view.h"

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

Carver::Carver() : recognisers_(MakeRecognisers()) {
  for (const auto& r : recognisers_)
    for (char c : r->FirstBytes()) byFirstByte_[static_cast<uint8_t>(c)].push_back(r.get());
}

Carver::~Carver() = default;

size_t Carver::Run(ByteSource* source, const uint32_t* stopFlag, const CarvedFileSink& sink,
                   ByteSource* contentSource) {
  DataView view(source, stopFlag);
  Reporter reporter(contentSource ? contentSource : source, stopFlag, sink, pauseGate_);
  FoundFiles files(&reporter);
  uint64_t pos = 0;
  while (pos < view.size() && !view.Stopped()) {
    if (pauseGate_) pauseGate_();
    const uint8_t* block = nullptr;
    const size_t length = view.LoadBlock(pos, &block);
    if (length == 0) {
      // An unreadable block is passed over.
      if (view.Stopped()) break;
      pos += DataView::kBlockSize;
      continue;
    }
    const uint64_t blockStart = pos;
    for (size_t at = 0; at < length; at += kSectorSize) {
      const uint8_t* head = block + at;
      const auto& candidates = byFirstByte_[head[0]];
      if (candidates.empty()) continue;
      const uint64_t offset = blockStart + at;
      const size_t headSize = std::min(Recogniser::kHeadSize, length - at);
      std::optional<Carved> found;
      for (const Recogniser* r : candidates) {
        if (!r->Matches(head, headSize)) continue;
        found = r->Measure(view, offset);
        if (found) break;
      }
      if (!found || found->length == 0 || found->length > kMaxFileSize) continue;
      files.Reached(offset);
      files.Found(offset, std::move(*found));
    }
    pos = blockStart + length;
    files.Reached(pos);
  }
  if (!view.Stopped()) files.Finish();
  return reporter.Finish();
}

void FoundFiles::Reached(uint64_t offset) {
  if (held_ && held_->file.end() <= offset) Report();
}

void FoundFiles::Found(uint64_t offset, Carved carved) {
  std::deque<File> waiting;
  waiting.push_back({offset, std::move(carved)});
  while (!waiting.empty()) {
    File file = std::move(waiting.front());
    waiting.pop_front();
    Reached(file.offset);
    if (!held_) {
      // Its content is read meanwhile; it is handed over once kept.
      reporter_->Add(file.offset, file.carved.length, file.carved.extension);
      held_ = Held{std::move(file), {}};
      continue;
    }
    if (file.end() > held_->file.end() || !held_->file.carved.holdsFiles) {
      // The held file was cut short: the files found inside it and this one
      // are taken again on their own, in order.
      std::vector<File> inside = std::move(held_->inside);
      held_.reset();
      reporter_->Decide(false);
      waiting.push_front(std::move(file));
      for (auto it = inside.rbegin(); it != inside.rend(); ++it)
        waiting.push_front(std::move(*it));
      continue;
    }
    // A file inside the held one: part of its content.
    if (held_->inside.size() < kMaxInside) held_->inside.push_back(std::move(file));
  }
}

void FoundFiles::Finish() {
  if (held_) Report();
}

void FoundFiles::Report() {
  reporter_->Decide(true);
  held_.reset();
}

std::string CarvedFileName(uint64_t offset, const std::string& extension) {
  return "f" + std::to_string(offset / kSectorSize) + "." + extension;
}

}  // namespace wendmoor
