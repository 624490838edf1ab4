#ifndef TESTS_VESTERLY_CONTROLLER_CONTROLLER_TEST_UTIL_H_
#define TESTS_VESTERLY_CONTROLLER_CONTROLLER_TEST_UTIL_H_

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/strings/utf_string_conversions.h"
#include "base/threading/sleeper.h"
#include "base/time/time.h"
#include "dui/VesterlyBaseWindow.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"

namespace controller_test {

// Returns at once and keeps every requested duration.
class RecordingSleeper : public base::Sleeper {
 public:
  void Sleep(base::TimeDelta duration) override {
    size_t index;
    {
      // The number is taken under the same lock as the entry is added, so two threads cannot get
      // the same one. The lock is released before onSleep runs, which lets the callback call Take
      // without a deadlock.
      std::lock_guard<std::mutex> hold(lock_);
      index = sleeps_.size();
      sleeps_.push_back(duration.InMicroseconds());
    }
    if (onSleep)
      onSleep(index);
  }
  // Runs on the sleeping thread with the number of the sleep (from 0).
  std::function<void(size_t)> onSleep;
  // Hands over the durations in microseconds and empties the list, so the numbering passed to
  // onSleep starts again at 0.
  std::vector<int64_t> Take() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<int64_t> out;
    out.swap(sleeps_);
    return out;
  }

 private:
  std::mutex lock_;
  std::vector<int64_t> sleeps_;
};

// Writes each event it receives as one line of text.
class RecordingObserver : public ui::VesterlyBaseWindow {
 public:
  const char16_t* GetWindowClassName() const override { return u"RecordingObserver"; }
  base::string16 GetSkinFile() override { return base::string16(); }
  void OnScanStarted() override { events.push_back("scan-started"); }
  void OnFileFound(PartitionerInfo*, RecoverFileInfo* file) override {
    events.push_back("file " + base::UTF16ToUTF8(file->fileFullPath + file->fileName));
  }
  void OnScanEvent(int32_t value) override { events.push_back("event " + std::to_string(value)); }
  void OnVolumeScanFailed(PartitionerInfo* volume) override {
    events.push_back("volume-failed " + base::UTF16ToUTF8(volume->GetName()));
  }
  void OnCacheSpaceShort() override { events.push_back("cache-space-short"); }
  void OnScanFinished() override {
    events.push_back("scan-finished");
    // Runs after the event is recorded, so the callback already finds it in the list.
    if (onScanEnd)
      onScanEnd();
  }
  void OnScanStopped() override {
    events.push_back("scan-stopped");
    if (onScanEnd)
      onScanEnd();
  }
  void OnScanProgress(double percent, int32_t seconds) override {
    // The percentage is cut, not rounded: 99.9 is recorded as 99.
    events.push_back("progress " + std::to_string(static_cast<int>(percent)) + " " +
                     std::to_string(seconds));
  }
  void OnRestoreStarted() override { events.push_back("restore-started"); }
  void OnRestoreFileBegin() override { events.push_back("begin"); }
  void OnRestoreProgress(const base::string16& name, uint64_t total, uint64_t done) override {
    // Written as done/total, the reverse of the parameter order.
    events.push_back("ramp " + base::UTF16ToUTF8(name) + " " + std::to_string(done) + "/" +
                     std::to_string(total));
  }
  void OnFileRestored(const base::string16& name, int32_t result) override {
    events.push_back("restored " + base::UTF16ToUTF8(name) + " " + std::to_string(result));
  }
  void OnRestoreFinished() override { events.push_back("restore-finished"); }

  // No lock guards this list, so read it only while no notification can arrive from another
  // thread.
  std::vector<std::string> events;
  std::function<void()> onScanEnd;
};

}  // namespace controller_test

#endif  // TESTS_VESTERLY_CONTROLLER_CONTROLLER_TEST_UTIL_H_
