#include "platform/storage/request_log.h"

#include <mutex>

#include "platform/storage/simulated_machine.h"

namespace plat {

namespace {

// Enough for every test; older entries are dropped beyond it.
constexpr size_t kMaxEntries = 100000;

std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<IoRequestRecord>& Log() {
  static std::vector<IoRequestRecord> log;
  return log;
}

}  // namespace

void RecordIoRequest(const base::string16& device, uint32_t code,
                     const void* input, uint32_t inputSize) {
  IoRequestRecord record;
  record.device = device;
  record.controlCode = code;
  if (input && inputSize) {
    const uint8_t* p = static_cast<const uint8_t*>(input);
    record.input.assign(p, p + inputSize);
  }
  std::lock_guard<std::mutex> lock(LogMutex());
  std::vector<IoRequestRecord>& log = Log();
  if (log.size() >= kMaxEntries) log.erase(log.begin());
  log.push_back(std::move(record));
}

std::vector<IoRequestRecord> GetIoRequestLog() {
  std::lock_guard<std::mutex> lock(LogMutex());
  return Log();
}

void ClearIoRequestLog() {
  std::lock_guard<std::mutex> lock(LogMutex());
  Log().clear();
}

}  // namespace plat
