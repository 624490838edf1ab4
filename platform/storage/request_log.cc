#include "platform/storage/request_log.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/storage/simulated_machine.h"

namespace plat {

namespace {

// Enough for every test; older entries are dropped beyond it.
constexpr size_t kMaxEntries = 100000;

// Off until a test clears the log: a program that never reads it pays one
// flag test per request.
std::atomic<bool> g_recording{false};

std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

std::deque<IoRequestRecord>& Log() {
  static std::deque<IoRequestRecord> log;
  return log;
}

}  // namespace

void RecordIoRequest(const base::string16& device, uint32_t code,
                     const void* input, uint32_t inputSize) {
  if (!g_recording.load(std::memory_order_relaxed)) return;
  IoRequestRecord record;
  record.device = device;
  record.controlCode = code;
  if (input && inputSize) {
    const uint8_t* p = static_cast<const uint8_t*>(input);
    record.input.assign(p, p + inputSize);
  }
  std::lock_guard<std::mutex> lock(LogMutex());
  std::deque<IoRequestRecord>& log = Log();
  if (log.size() >= kMaxEntries) log.pop_front();
  log.push_back(std::move(record));
}

void StopIoRequestLog() {
  g_recording.store(false);
  std::lock_guard<std::mutex> lock(LogMutex());
  Log().clear();
}

std::vector<IoRequestRecord> GetIoRequestLog() {
  std::lock_guard<std::mutex> lock(LogMutex());
  return std::vector<IoRequestRecord>(Log().begin(), Log().end());
}

void ClearIoRequestLog() {
  std::lock_guard<std::mutex> lock(LogMutex());
  Log().clear();
  g_recording.store(true);
}

}  // namespace plat
