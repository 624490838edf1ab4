#include "wendmoor/carver/found_files.h"

#include <utility>

namespace wendmoor {

bool FoundFiles::Stopped() const {
  return stopFlag_ && __atomic_load_n(stopFlag_, __ATOMIC_RELAXED) != 0;
}

void FoundFiles::DecideUpTo(uint64_t start, uint64_t end) {
  while (!open_.empty() && !Stopped()) {
    Entry& entry = At(open_.back());
    const File& held = entry.file;
    if (held.end() > end) break;
    // Its own tail, found on its own: part of it.
    if (held.end() == end && held.carved.ownTail != 0 && start == held.offset + held.carved.ownTail)
      break;
    ++steps_;
    entry.fate = start >= held.end() ? Fate::kKeep : Fate::kDrop;
    open_.pop_back();
  }
}

void FoundFiles::Reached(uint64_t offset) {
  DecideUpTo(offset, offset);
  PassOn();
}

void FoundFiles::Found(uint64_t offset, Carved carved) {
  if (Stopped()) return;
  ++steps_;
  File file{offset, std::move(carved)};
  DecideUpTo(offset, file.end());
  // A file that holds none is cut short by any file starting inside it.
  if (!open_.empty()) {
    Entry& last = At(open_.back());
    if (!last.file.carved.holdsFiles && offset < last.file.end()) {
      last.fate = Fate::kDrop;
      open_.pop_back();
    }
  }
  PassOn();
  if (Stopped()) return;
  // Beyond the bound, a file inside the held one is not kept for a re-take.
  if (line_.size() > kMaxInside) return;
  open_.push_back(frontNumber_ + line_.size());
  line_.push_back({std::move(file)});
  PassOn();
}

void FoundFiles::Finish() {
  for (uint64_t number : open_) At(number).fate = Fate::kKeep;
  open_.clear();
  PassOn();
}

void FoundFiles::PassOn() {
  while (!line_.empty() && !Stopped()) {
    Entry& front = line_.front();
    if (front.fate == Fate::kOpen) {
      // Its content is read meanwhile; it is handed over once kept.
      if (!front.added) reporter_->Add(front.file.offset, front.file.carved.length,
                                       front.file.carved.extension);
      front.added = true;
      return;
    }
    if (front.fate == Fate::kDrop) {
      if (front.added) reporter_->Decide(false);
      PopFront();
      continue;
    }
    if (!front.added) reporter_->Add(front.file.offset, front.file.carved.length,
                                     front.file.carved.extension);
    reporter_->Decide(true);
    // The files inside it are part of its content; all are decided.
    const uint64_t end = front.file.end();
    do PopFront();
    while (!line_.empty() && line_.front().file.offset < end);
  }
}

void FoundFiles::PopFront() {
  ++steps_;
  line_.pop_front();
  ++frontNumber_;
}

}  // namespace wendmoor
