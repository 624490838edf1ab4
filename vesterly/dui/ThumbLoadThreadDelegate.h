#ifndef VESTERLY_DUI_THUMBLOADTHREADDELEGATE_H_
#define VESTERLY_DUI_THUMBLOADTHREADDELEGATE_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>

#include "base/single_thread_task_runner.h"
#include "base/strings/string16.h"
#include "base/synchronization/lock.h"
#include "base/synchronization/waitable_event.h"
#include "base/threading/simple_thread.h"
#include "base/time/time.h"
#include "platform/graphics/image_surface.h"

class RecoverFileInfo;
class ThumbBar;

// One queued thumbnail request. The file belongs to the found-file store,
// which |records| keeps alive while the task exists; the cell is identified
// by its pointer and its registry ticket.
struct ThumbTask {
  RecoverFileInfo* file = nullptr;
  ThumbBar* cell = nullptr;
  uint64_t ticket = 0;
  uint64_t generation = 0;  // of the delegate when it was queued
  std::shared_ptr<const void> records;  // keeps the file's scan alive
};

// What the worker made of a task.
struct ThumbReply {
  // kNoContent: the file's content is not available.
  enum Kind : int32_t { kUnsupported = 1, kPicture = 2, kText = 3, kIcon = 4, kNoContent = 5 };
  plat::ScopedSurface picture;  // kPicture, already scaled to thumbnail size
  plat::ScopedSurface icon;     // kIcon, the 48 x 48 type icon
  base::string16 text;          // kText; kNoContent: why (ContentErrorText)
  int32_t kind = kUnsupported;
  ThumbBar* cell = nullptr;
  uint64_t ticket = 0;
  uint64_t generation = 0;

  // A picture reply without a picture or a text reply without text.
  bool IsUnsupported() const;
};

// Runs on the UI thread for each reply whose delegate still exists; it may
// take the surfaces out of the reply.
using ThumbReplyHandler = std::function<void(ThumbReply& reply)>;

// The thumbnail worker of one result page ("AnsyThumb thread"): takes at
// most one task every kTaskPeriod, makes the thumbnail off the UI thread and
// posts the reply to the UI loop it was made on. The thread starts with the
// first task; Stop() (and the destructor) ends and joins it, so nothing it
// uses is destroyed under it; replies still queued then are dropped.
// DropStaleWork() drops the queued tasks and every reply of earlier tasks
// without waiting for the worker.
class ThumbLoadThreadDelegate : public base::DelegateSimpleThread::Delegate {
 public:
  static constexpr base::TimeDelta kTaskPeriod = base::TimeDelta::FromMilliseconds(100);
  // Longest text of a document thumbnail (characters of its first bytes).
  static constexpr size_t kMaxPreviewChars = 260;
  // Pictures whose data size is larger are not decoded.
  static constexpr int64_t kMaxPictureBytes = 32 * 1024 * 1024;
  // Nor pictures of more pixels than this.
  static constexpr uint64_t kMaxPicturePixels = 100 * 1000 * 1000;
  // Decoded pictures are scaled on the worker to fit this square.
  static constexpr int kThumbSize = 256;

  // Replies go to |ui_runner| (the current thread's loop when null).
  explicit ThumbLoadThreadDelegate(
      std::shared_ptr<base::SingleThreadTaskRunner> ui_runner = nullptr);
  ~ThumbLoadThreadDelegate() override;

  void SetReplyHandler(ThumbReplyHandler handler);
  // Queues a task and starts the worker when it is not running (UI thread).
  void AddTask(RecoverFileInfo* file, ThumbBar* cell, uint64_t ticket);
  // Ends the worker after its current task and joins it; queued tasks are
  // dropped and later replies are not delivered. AddTask starts a new one.
  void Stop();
  // Drops the queued tasks and the replies of every task queued so far, also
  // of the one the worker may be busy with; the worker goes on with the
  // tasks queued later. Never waits for the worker (UI thread).
  void DropStaleWork();
  void ClearTasks();
  size_t pending_tasks() const;
  bool IsRunning() const { return thread_ != nullptr; }

  void Run() override;
  // Makes the reply of one task (worker thread; tests call it directly).
  static ThumbReply Execute(const ThumbTask& task);

 private:
  void Post(ThumbReply reply);

  std::atomic<int32_t> stopFlag_{0};
  mutable base::Lock lock_;
  std::list<ThumbTask> tasks_;
  base::WaitableEvent wakeEvent_;
  std::unique_ptr<base::DelegateSimpleThread> thread_;
  std::shared_ptr<base::SingleThreadTaskRunner> uiRunner_;
  // Replies test this on the UI thread: the handler and the generation of
  // the tasks whose replies are wanted. Changed on the UI thread only.
  struct ReplySlot {
    ThumbReplyHandler handler;
    uint64_t generation = 0;
  };
  std::shared_ptr<ReplySlot> slot_;
};

// The page's handling of a reply (UI thread): nothing for a cell that is no
// longer registered under the reply's ticket; otherwise the cell gets the
// unsupported look, the text (centred, wrapped), the picture, the icon or
// the words that the content is not available, and its placeholder text
// goes; also while the list view is shown, so the tiles are ready when the
// thumbnails are shown again. True when the cell was changed.
bool ApplyThumbReply(ThumbReply& reply);

#endif  // VESTERLY_DUI_THUMBLOADTHREADDELEGATE_H_
