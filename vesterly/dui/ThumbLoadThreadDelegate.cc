/*
 * Makes thumbnails on a worker thread and brings them back to the UI thread. AddTask queues a
 * request, Run takes one at a time, Execute turns it into a picture, a text, an icon or a reason,
 * and Post sends the result to the UI loop for the handler. The lock guards the task queue;
 * whether a reply is still wanted is decided on the UI thread, by the reply slot and its
 * generation. ApplyThumbReply then checks the cell's ticket before it touches the cell.
 */
#include "dui/ThumbLoadThreadDelegate.h"

#include <algorithm>
#include <utility>

#include "base/message_loop/message_loop.h"
#include "base/threading/platform_thread.h"
#include "common/byte_buffer.h"
#include "common/shell_icons.h"
#include "dui/PreviewContent.h"
#include "dui/ThumbBar.h"
#include "dui/ThumbCellRegistry.h"
#include "model/FileExtensionManager.h"
#include "model/RecoverFileInfo.h"
#include "model/ScanResultStore.h"
#include "platform/graphics/picture_decoder.h"
#include "uibase/render_engine.h"

bool ThumbReply::IsUnsupported() const {
  return kind == kUnsupported || (kind == kPicture && !picture) || (kind == kText && text.empty()) ||
         (kind == kIcon && !icon);
}

ThumbLoadThreadDelegate::ThumbLoadThreadDelegate(
    std::shared_ptr<base::SingleThreadTaskRunner> ui_runner)
    : wakeEvent_(true, false), uiRunner_(std::move(ui_runner)) {
  if (!uiRunner_ && base::MessageLoop::current())
    uiRunner_ = base::MessageLoop::current()->task_runner();
  slot_ = std::make_shared<ReplySlot>();
}

ThumbLoadThreadDelegate::~ThumbLoadThreadDelegate() { Stop(); }

void ThumbLoadThreadDelegate::SetReplyHandler(ThumbReplyHandler handler) {
  slot_->handler = std::move(handler);
}

void ThumbLoadThreadDelegate::AddTask(RecoverFileInfo* file, ThumbBar* cell, uint64_t ticket) {
  {
    base::AutoLock hold(lock_);
    ScanResultStore* store = ScanResultStore::GetInstance();
    tasks_.push_back(
        ThumbTask{file, cell, ticket, slot_->generation, store ? store->HoldRecords() : nullptr});
  }
  wakeEvent_.Signal();
  if (!thread_) {
    stopFlag_ = 0;
    thread_ = std::make_unique<base::DelegateSimpleThread>(this, "AnsyThumb thread");
    // A thread that fails to start is discarded, so the next AddTask tries again; the task stays
    // queued.
    if (!thread_->Start()) thread_.reset();
  }
}

void ThumbLoadThreadDelegate::Stop() {
  // The flag is set before the signal, so a worker woken from its wait sees it and leaves the
  // loop.
  stopFlag_ = 1;
  wakeEvent_.Signal();
  if (thread_) {
    thread_->Join();
    thread_.reset();
  }
  ClearTasks();
  wakeEvent_.Reset();
  // Replies already posted find an empty slot and are dropped.
  auto slot = std::make_shared<ReplySlot>();
  // The handler and the generation move to the new slot, so a worker started later by AddTask
  // delivers as before.
  slot->handler = std::move(slot_->handler);
  slot->generation = slot_->generation;
  slot_ = std::move(slot);
}

void ThumbLoadThreadDelegate::DropStaleWork() {
  ClearTasks();
  // A reply still being made carries the old number, so the test in Post's closure drops it.
  ++slot_->generation;
}

void ThumbLoadThreadDelegate::ClearTasks() {
  base::AutoLock hold(lock_);
  tasks_.clear();
}

size_t ThumbLoadThreadDelegate::pending_tasks() const {
  base::AutoLock hold(lock_);
  return tasks_.size();
}

void ThumbLoadThreadDelegate::Run() {
  while (stopFlag_ == 0) {
    wakeEvent_.Wait();
    if (stopFlag_ != 0) break;
    ThumbTask task;
    bool have = false;
    {
      base::AutoLock hold(lock_);
      if (!tasks_.empty()) {
        task = tasks_.front();
        tasks_.pop_front();
        have = true;
      }
      // Sleep on the event while there is nothing to do.
      if (tasks_.empty()) wakeEvent_.Reset();
    }
    if (have) Post(Execute(task));
    base::PlatformThread::Sleep(kTaskPeriod);
  }
}

void ThumbLoadThreadDelegate::Post(ThumbReply reply) {
  if (!uiRunner_) return;
  std::weak_ptr<ReplySlot> weak = slot_;
  // Shared, so that copying the closure does not copy the reply and its surfaces.
  auto shared = std::make_shared<ThumbReply>(std::move(reply));
  uiRunner_->PostTask(FROM_HERE, [weak, shared] {
    std::shared_ptr<ReplySlot> slot = weak.lock();
    if (slot && slot->handler && slot->generation == shared->generation) slot->handler(*shared);
  });
}

ThumbReply ThumbLoadThreadDelegate::Execute(const ThumbTask& task) {
  ThumbReply reply;
  reply.cell = task.cell;
  reply.ticket = task.ticket;
  reply.generation = task.generation;
  const RecoverFileInfo* file = task.file;
  // A null or empty file keeps the reply's initial kind, kUnsupported.
  if (!file || file->dataSize <= 0) return reply;
  int category = FileExtensionManager::GetInstance()
                     ? FileExtensionManager::GetInstance()->GetCategory(file->fileExt)
                     : -1;
  // An unknown extension ends in the icon branch, since 6 is neither 1 nor 3.
  if (category == -1) category = 6;
  // A content that cannot be read says why.
  ContentError why = KnownMissingContent(*file);
  auto noContent = [&reply, &why] {
    reply.kind = ThumbReply::kNoContent;
    reply.text = ContentErrorText(why);
  };
  if (why != ContentError::kNone) {
    noContent();
    return reply;
  }
  if (category == 1) {
    ByteBuffer data;
    if (!ReadPreviewContent(file, kMaxPictureBytes, &data, &why)) {
      // A failure without a reason leaves the reply unsupported.
      if (why != ContentError::kNone) noContent();
      return reply;
    }
    // Scaled while it is decoded: the reply holds no more than the thumbnail.
    plat::DecodedPicture decoded = plat::DecodePicture(data.Data(), data.Size(), kThumbSize,
                                                       kThumbSize, kMaxPicturePixels);
    reply.picture = std::move(decoded.surface);
    if (reply.picture) reply.kind = ThumbReply::kPicture;
    return reply;
  }
  if (category == 3) {
    // A character takes at most four bytes.
    ByteBuffer data;
    if (!ReadPreviewRange(file, 0, kMaxPreviewChars * 4, &data, &why) &&
        why != ContentError::kNone) {
      noContent();
      return reply;
    }
    reply.text = PreviewText(data.Data(), data.Size(), kMaxPreviewChars, false);
    // Empty text is sent as a picture reply without a picture, which IsUnsupported turns into the
    // unsupported look.
    reply.kind = reply.text.empty() ? ThumbReply::kPicture : ThumbReply::kText;
    return reply;
  }
  const base::string16 name = file->fileExt.empty() ? u".tmp" : u"." + file->fileExt;
  reply.icon.reset(GetExtraLargeFileIcon(name));
  if (reply.icon) reply.kind = ThumbReply::kIcon;
  return reply;
}

bool ApplyThumbReply(ThumbReply& reply) {
  // This test comes before any use of the cell, as the pointer may belong to a cell that is gone.
  if (!ThumbCellRegistry::GetInstance()->Contains(reply.cell, reply.ticket)) return false;
  ThumbBar* cell = reply.cell;
  if (reply.IsUnsupported()) {
    cell->MarkUnsupported();
    return true;
  }
  cell->SetText(base::string16());
  switch (reply.kind) {
    case ThumbReply::kText:
      cell->SetTextStyle(uibase::DT_CENTER | uibase::DT_WORDBREAK);
      return cell->SetPreviewText(reply.text);
    case ThumbReply::kPicture:
      return cell->SetImage(reply.picture.release());
    case ThumbReply::kIcon:
      return cell->SetIcon(reply.icon.release());
    case ThumbReply::kNoContent:
      cell->MarkNoContent(reply.text);
      return true;
    default:
      return false;
  }
}
