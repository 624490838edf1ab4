#ifndef WENDMOOR_CARVER_REPORTER_H_
#define WENDMOOR_CARVER_REPORTER_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "wendmoor/carver/byte_source.h"
#include "wendmoor/carver/content_buffer.h"

namespace wendmoor {

// Receives each carved file: its byte offset, extension and whole content.
using CarvedFileSink = std::function<void(uint64_t offset, const std::string& extension,
                                          const uint8_t* data, size_t length)>;
// Returns when the scan may go on (see Carver::SetPauseGate).
using PauseGate = std::function<void()>;

// Reads the content of each carved file and hands it to the sink on a thread
// of its own, in the order the files were found, so that the scan goes on
// while a content is read and taken over. One content is held in memory at a
// time; the files waiting are only places. Once the stop flag is set no
// further file is read or reported.
class Reporter {
 public:
  // Files that may wait before Add blocks. Only their places wait, so the
  // scan goes on well ahead while a large content is read and stored.
  static constexpr size_t kMaxWaiting = 1024;

  // |source| is read from the reporter's thread only.
  Reporter(ByteSource* source, const uint32_t* stopFlag, CarvedFileSink sink,
           PauseGate pauseGate = nullptr);
  // Drops the files still waiting and joins the thread.
  ~Reporter();
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  // Queues the file of |length| bytes at |offset|; waits while the queue is
  // full. Its content is read at once, but it is handed over only once
  // Decide has kept it; each file must be decided before the next is added.
  void Add(uint64_t offset, uint64_t length, const std::string& extension);
  // Keeps or drops the file added last.
  void Decide(bool keep);
  // Reports the files queued, joins the thread and returns the number of
  // files reported. An exception thrown by the sink is thrown again here.
  size_t Finish();

 private:
  // What Decide said of a file.
  enum class Verdict { kOpen, kKeep, kDrop };
  struct Waiting {
    uint64_t offset;
    uint64_t length;
    std::string extension;
    Verdict verdict;
  };

  bool Stopped() const;
  void Loop();
  // Reads the content whole; false when the scan was stopped or the file
  // dropped before the last piece.
  bool ReadContent(const Waiting& file, uint8_t* data);

  ByteSource* source_;
  const uint32_t* stopFlag_;
  CarvedFileSink sink_;
  PauseGate pauseGate_;
  ContentBuffer content_;

  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Waiting> waiting_;
  // The file being read, while it is open; and whether it was added last.
  Verdict reading_ = Verdict::kKeep;
  bool readingLast_ = false;
  bool closing_ = false;
  bool dropping_ = false;
  std::exception_ptr failure_;
  size_t reported_ = 0;
  std::thread thread_;
};

}  // namespace wendmoor

#endif  // WENDMOOR_CARVER_REPORTER_H_
