#include "wendmoor/carver/found_files.h"

#include <deque>
#include <utility>

namespace wendmoor {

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

}  // namespace wendmoor
