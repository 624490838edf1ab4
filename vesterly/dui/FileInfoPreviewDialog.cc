/*
 * Previews one recovered file in a modal dialog as a picture, as text or as a paged hex dump.
 * InitWindow picks the view by file category. Small pictures and texts are read at once on the UI
 * thread, while larger ones and every hex page go to a worker thread. A worker gets copies of what
 * it needs and posts its result back to the UI thread, where it is shown only if the dialog is
 * still there. Controls are looked up by name and skipped when the layout lacks them.
 */
#include "dui/FileInfoPreviewDialog.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/message_loop/message_loop.h"
#include "base/strings/string_number_conversions.h"
#include "base/strings/stringprintf.h"
#include "base/strings/utf_string_conversions.h"
#include "base/threading/thread.h"
#include "base/threading/thread_reaper.h"
#include "common/byte_block.h"
#include "common/byte_buffer.h"
#include "common/file_display_format.h"
#include "dui/PreviewContent.h"
#include "dui/PreviewThumbBar.h"
#include "model/FileExtensionManager.h"
#include "model/RecoverFileInfo.h"
#include "model/ScanResultStore.h"
#include "uibase/container.h"
#include "uibase/fit_text.h"
#include "uibase/option.h"
#include "uibase/paint_manager.h"
#include "uibase/render_engine.h"
#include "uibase/tab_layout.h"

namespace ui {

namespace {

// The dump's text column (no line breaks) cut into rows of |per_row| characters.
base::string16 SplitRows(const base::string16& text, size_t per_row) {
  base::string16 out;
  // Two characters for each full row and two for a last partial one: 40 characters in rows of 17
  // need 40 + 4 + 2 = 46.
  out.reserve(text.size() + text.size() / per_row * 2 + 2);
  for (size_t i = 0; i < text.size(); i += per_row) {
    out.append(text, i, per_row);
    out.append(u"\r\n");
  }
  return out;
}

// The text of |data|, read from the start of |file|, and how many bytes of
// the file it shows when that is not all of its text (else 0). A text that
// ends at a zero byte is whole.
base::string16 TextOfStart(const RecoverFileInfo& file, const ByteBuffer& data,
                           uint64_t* shownBytes) {
  size_t consumed = 0;
  base::string16 text = FileInfoPreviewDialog::TextFromData(data.Data(), data.Size(), &consumed);
  const uint8_t* bytes = data.Data();
  const bool atZero = std::find(bytes, bytes + data.Size(), 0) != bytes + data.Size();
  *shownBytes = !atZero && consumed < static_cast<uint64_t>(file.dataSize) ? consumed : 0;
  return text;
}

// The image worker reads the hook without a lock, so it has to be set before a picture is opened.
std::function<void()>& DecodeHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void FileInfoPreviewDialog::SetDecodeHookForTesting(std::function<void()> hook) {
  DecodeHook() = std::move(hook);
}

// The result is 1 whether or not the window could be made. The dialog keeps the plain pointer, so
// the file must outlive this call.
int FileInfoPreviewDialog::ShowDialog(WindowBase* owner, RecoverFileInfo* file) {
  auto dialog = std::make_unique<FileInfoPreviewDialog>(file);
  if (!dialog->Create(owner ? owner->GetHWND() : nullptr, u"FileInfoPreviewDialog",
                      uibase::WS_POPUP | uibase::WS_CLIPCHILDREN, uibase::WS_EX_TOOLWINDOW))
    return 1;
  dialog->CenterWindow();
  dialog->ShowModal();
  return 1;
}

// Has to run on the UI thread, since the runner taken here is where workers send their replies.
// Workers hold self_ weakly and reach the dialog only through the pointer inside it.
FileInfoPreviewDialog::FileInfoPreviewDialog(RecoverFileInfo* file)
    : file_(file), self_(std::make_shared<FileInfoPreviewDialog*>(this)) {
  // Each worker task takes a copy of this hold, so it can outlast the dialog while a task is still
  // reading.
  if (ScanResultStore* store = ScanResultStore::GetInstance()) records_ = store->HoldRecords();
  if (base::MessageLoop::current()) uiRunner_ = base::MessageLoop::current()->task_runner();
}

FileInfoPreviewDialog::~FileInfoPreviewDialog() {
  StopWorkers();
  if (uibase::IsWindow(GetHWND())) uibase::DestroyWindow(GetHWND());
}

// Belongs on the UI thread: replies test the pointer there without a lock. Once it is null, no
// later reply reaches this dialog, so this is a final stop and not a pause.
void FileInfoPreviewDialog::StopWorkers() {
  *self_ = nullptr;  // replies still queued are dropped
  // A worker may be busy with a large picture: never wait for it here.
  base::StopThreadSoon(std::move(hexThread_));
  base::StopThreadSoon(std::move(textThread_));
  base::StopThreadSoon(std::move(imageThread_));
}

bool FileInfoPreviewDialog::hex_thread_running() const {
  return hexThread_ && hexThread_->IsRunning();
}
bool FileInfoPreviewDialog::text_thread_running() const {
  return textThread_ && textThread_->IsRunning();
}
bool FileInfoPreviewDialog::image_thread_running() const {
  return imageThread_ && imageThread_->IsRunning();
}

uibase::CControlUI* FileInfoPreviewDialog::CreateControl(const base::string16& pstrClass) {
  if (pstrClass == u"PreviewThumbBar") return new PreviewThumbBar();
  if (pstrClass == u"FitText") return new uibase::CFitTextUI();
  return nullptr;
}

uibase::CControlUI* FileInfoPreviewDialog::Find(const char16_t* name) {
  return GetPaintManager()->FindControl(name);
}

void FileInfoPreviewDialog::SetEncodingOptions(bool enabled) {
  for (const char16_t* name : {u"optAnsi", u"optUTF8", u"optUTF16"})
    if (uibase::CControlUI* c = Find(name)) c->SetEnabled(enabled);
}

void FileInfoPreviewDialog::OnFinalMessage(uibase::HWND hwnd) {
  // The window may end before the object does, so replies are cut off here already and not only in
  // the destructor.
  StopWorkers();
  WindowBase::OnFinalMessage(hwnd);
}

void FileInfoPreviewDialog::InitWindow() {
  SetIcon(108);
  BindControlEvents();
  if (uibase::CControlUI* c = Find(u"tabView"))
    tabView_ = static_cast<uibase::CTabLayoutUI*>(c->GetInterface(u"TabLayout"));
  if (uibase::CControlUI* c = Find(u"imageData"))
    imageData_ = static_cast<PreviewThumbBar*>(c->GetInterface(u"PreviewThumbBar"));
  if (tabView_) tabView_->SelectItem(kTabOpening);
  if (uibase::CControlUI* c = Find(u"labInit")) c->SetText(kLoadingText);
  for (const char16_t* name : {u"layoutInit", u"layoutCentent", u"optUTF8", u"optUTF16"})
    if (uibase::CControlUI* c = Find(name)) c->SetVisible(false);
  if (uibase::CControlUI* c = Find(u"textData")) c->SetText(base::string16());
  SetEncodingOptions(false);
  // Everything above puts the controls in a neutral state that does not depend on a file, so a
  // dialog without one simply stays on the opening tab.
  if (!file_) return;
  SetPreviewTitle();
  // Content already known to be missing is reported before anything is read or a thread is
  // started.
  const ContentError missing = KnownMissingContent(*file_);
  if (missing != ContentError::kNone) {
    ShowNoContent(missing);
    return;
  }
  FileExtensionManager* extensions = FileExtensionManager::GetInstance();
  // Without an extension manager the category is -1, which ends on the "not supported" tab.
  const int category = extensions ? extensions->GetCategory(file_->fileExt) : -1;
  if (category == 1) {
    // The tab is chosen before the content is loaded, because a small file is read at once and a
    // failure switches to the no-content tab. In the other order that message would be covered.
    if (tabView_) tabView_->SelectItem(kTabPicture);
    UpdateImageContent();
  } else if (category == 3) {
    if (tabView_) tabView_->SelectItem(kTabText);
    UpdateTextContent();
  } else if (tabView_) {
    tabView_->SelectItem(kTabNotSupported);
  }
}

void FileInfoPreviewDialog::BindControlEvents() {
  BindClick(u"btnClose", [this](uibase::TNotifyUI&) { Close(0); });
  BindClick(u"btnClose2", [this](uibase::TNotifyUI&) { Close(0); });
  BindClick(u"viewBinary", [this](uibase::TNotifyUI&) { OnBtnViewBinary(); });
  BindClick(u"btnPrevPage", [this](uibase::TNotifyUI&) {
    // Page numbers are unsigned, so stepping back from page 0 would wrap round to a huge number.
    if (hexPage_ > 0) ShowHexPage(hexPage_ - 1);
  });
  BindClick(u"btnNextPage", [this](uibase::TNotifyUI&) {
    if (hexPage_ + 1 < HexPageCount(file_)) ShowHexPage(hexPage_ + 1);
  });
}

base::string16 FileInfoPreviewDialog::TitleText(const RecoverFileInfo& file) {
  base::string16 name = file.fileName;
  // Only a name without any dot gets the extension: "photo" with "jpg" becomes "photo.jpg", while
  // "a.b" stays as it is.
  if (name.find(u'.') == base::string16::npos) name += u"." + file.fileExt;
  return base::StringPrintf(u"文件预览-%s（%s）", name.c_str(), FormatFileSize(file.dataSize));
}

void FileInfoPreviewDialog::SetPreviewTitle() {
  const base::string16 text = TitleText(*file_);
  if (uibase::CControlUI* c = Find(u"PreviewTitle")) {
    c->SetText(text);
    uibase::SetWindowText(GetHWND(), text.c_str());
  }
}

void FileInfoPreviewDialog::ShowBrokenImage() {
  // Clearing the note also makes the picture control visible again, which an earlier note had
  // hidden.
  SetImageNote(base::string16());
  if (imageData_) imageData_->SetBkImage(u"file='common/Broken_file.png'");
}

// The note and the picture take turns: a text hides the picture, and an empty text brings it back.
void FileInfoPreviewDialog::SetImageNote(const base::string16& text) {
  if (imageData_) imageData_->SetVisible(text.empty());
  if (uibase::CControlUI* c = Find(u"labImageNote")) {
    c->SetText(text);
    c->SetVisible(!text.empty());
  }
}

// The order of the tests sets which message wins. A picture that decoded is shown whatever else is
// set, then size is blamed, then the reason the read gave. Data that was read but could not be
// decoded has neither and gets the broken-file image.
void FileInfoPreviewDialog::ShowPicture(plat::DecodedPicture picture, ContentError why) {
  if (picture.surface && imageData_) {
    SetImageNote(base::string16());
    imageData_->SetPicture(std::move(picture.surface));
  } else if (picture.too_large) {
    SetImageNote(kTooLargeText);
  } else if (why != ContentError::kNone) {
    ShowNoContent(why);
  } else {
    ShowBrokenImage();
  }
}

base::string16 FileInfoPreviewDialog::NoContentReasonText(ContentError why) {
  return base::string16(u"原因：") + ContentErrorText(why);
}

// Also turns off the button for the binary view, which would have to read the same content.
void FileInfoPreviewDialog::ShowNoContent(ContentError why) {
  if (tabView_) tabView_->SelectItem(kTabNoContent);
  if (uibase::CControlUI* c = Find(u"labNoContent")) c->SetText(kNoContentTitle);
  if (uibase::CControlUI* c = Find(u"labNoContentReason")) c->SetText(NoContentReasonText(why));
  if (uibase::CControlUI* c = Find(u"viewBinary")) c->SetEnabled(false);
}

// Used on the UI thread and on the image worker alike, so it works only from its arguments and
// must not touch the dialog's state. When the read fails, the empty picture goes back together
// with the reason in why.
plat::DecodedPicture FileInfoPreviewDialog::DecodeFilePicture(const RecoverFileInfo* file,
                                                              int width, int height,
                                                              ContentError* why) {
  ByteBuffer data;
  if (!ReadPreviewContent(file, kMaxPictureBytes, &data, why)) return plat::DecodedPicture();
  return plat::DecodePicture(data.Data(), data.Size(), width, height, kMaxPicturePixels);
}

void FileInfoPreviewDialog::UpdateImageContent() {
  if (uibase::CControlUI* c = Find(u"textData")) c->SetText(base::string16());
  // Checked by the recorded size, so an oversized file costs neither a read nor a thread.
  if (file_->dataSize > kMaxPictureBytes) {
    SetImageNote(kTooLargeText);
    return;
  }
  // Decoded no larger than the window shows it.
  const uibase::SIZE box = GetPaintManager()->GetInitSize();
  if (file_->dataSize <= kMaxUiThreadBytes) {
    ContentError why = ContentError::kNone;
    plat::DecodedPicture picture = DecodeFilePicture(file_, box.cx, box.cy, &why);
    ShowPicture(std::move(picture), why);
    return;
  }
  SetImageNote(kLoadingText);
  // An earlier load is handed off to be stopped elsewhere, so the UI does not wait for it.
  base::StopThreadSoon(std::move(imageThread_));
  imageThread_ = std::make_unique<base::Thread>("loadimage_thread");
  if (!imageThread_->Start()) {
    ShowBrokenImage();
    return;
  }
  std::weak_ptr<FileInfoPreviewDialog*> self = self_;
  // The worker reads a copy of the record, so it does not depend on file_ staying valid.
  auto file = std::make_shared<const RecoverFileInfo>(*file_);
  auto ui = uiRunner_;
  imageThread_->task_runner()->PostTask(FROM_HERE, [self, file, records = records_, ui, box] {
    if (DecodeHook()) DecodeHook()();
    ContentError why = ContentError::kNone;
    // Held by a shared pointer, so copying the reply task does not copy the picture; ShowPicture
    // then takes the surface out of it.
    auto picture = std::make_shared<plat::DecodedPicture>(
        DecodeFilePicture(file.get(), box.cx, box.cy, &why));
    if (!ui) return;
    ui->PostTask(FROM_HERE, [self, picture, why] {
      // Both tests are needed: the lock fails once the dialog object is gone, and the inner
      // pointer is null when the workers were stopped but the object still exists.
      auto alive = self.lock();
      if (alive && *alive) (*alive)->ShowPicture(std::move(*picture), why);
    });
  });
}

base::string16 FileInfoPreviewDialog::TextFromData(const uint8_t* data, size_t size,
                                                   size_t* shownBytes) {
  // Cut in bytes, so that the note can say exactly what is shown; a
  // character that the cut splits is left out.
  return PreviewText(data, std::min<uint64_t>(size, kMaxTextBytes), SIZE_MAX, true, shownBytes);
}

base::string16 FileInfoPreviewDialog::TextCutNote(uint64_t shownBytes) {
  return u"仅显示前 " + base::Uint64ToString16(shownBytes) + u" 字节";
}

// A count of 0 means that nothing was cut, and the note is hidden.
void FileInfoPreviewDialog::SetTextContent(const base::string16& text, uint64_t shownBytes) {
  if (uibase::CControlUI* c = Find(u"textData")) c->SetText(text);
  if (uibase::CControlUI* c = Find(u"labTextNote")) {
    c->SetText(shownBytes ? TextCutNote(shownBytes) : base::string16());
    c->SetVisible(shownBytes != 0);
  }
}

// There are three outcomes: text with the number of bytes shown, a reason in why, or, when the
// read fails without giving a reason, the general error text in place of the content. It uses no
// dialog state, so it can run on either thread.
FileInfoPreviewDialog::TextStart FileInfoPreviewDialog::ReadTextStart(
    const RecoverFileInfo& file) {
  TextStart start;
  ByteBuffer data;
  if (ReadPreviewRange(&file, 0, kMaxTextBytes, &data, &start.why))
    start.text = TextOfStart(file, data, &start.shown);
  else if (start.why == ContentError::kNone)
    start.text = kErrorText;
  return start;
}

void FileInfoPreviewDialog::ShowTextStart(const TextStart& start) {
  if (start.why != ContentError::kNone)
    ShowNoContent(start.why);
  else
    SetTextContent(start.text, start.shown);
}

void FileInfoPreviewDialog::UpdateTextContent() {
  // Empties the view and its note first, so that nothing stale stays on screen while a worker
  // reads.
  SetTextContent(base::string16(), 0);
  if (!file_) {
    SetTextContent(kErrorText, 0);
    return;
  }
  // Only the start of the file is read either way, but the choice of thread goes by the size of
  // the whole file.
  if (file_->dataSize > kMaxUiThreadBytes) {
    base::StopThreadSoon(std::move(textThread_));
    textThread_ = std::make_unique<base::Thread>("loadtext_thread");
    if (!textThread_->Start()) return;
    std::weak_ptr<FileInfoPreviewDialog*> self = self_;
    auto file = std::make_shared<const RecoverFileInfo>(*file_);
    auto ui = uiRunner_;
    textThread_->task_runner()->PostTask(FROM_HERE, [self, file, records = records_, ui] {
      const TextStart start = ReadTextStart(*file);
      if (!ui) return;
      ui->PostTask(FROM_HERE, [self, start] {
        auto alive = self.lock();
        if (alive && *alive) (*alive)->ShowTextStart(start);
      });
    });
    return;
  }
  ShowTextStart(ReadTextStart(*file_));
}

// Runs on the hex worker. If the read fails, the columns stay empty and the error, if one was
// given, travels back with them.
FileInfoPreviewDialog::HexTexts FileInfoPreviewDialog::MakeHexTexts(const RecoverFileInfo* file,
                                                                    uint64_t page) {
  HexTexts out;
  ByteBuffer data;
  const uint64_t from = page * kHexPageBytes;
  if (file && ReadPreviewRange(file, from, kHexPageBytes, &data, &out.error)) {
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(data.Size(), kHexPageBytes));
    ByteBlock block(data.Data(), count, false);
    base::string16 text;
    // The page's start is passed along so that the offset column counts from the beginning of the
    // file, not of the page.
    block.FormatHexDump(&out.offsets, &out.hex, &text, from);
    out.text = SplitRows(text, 17);
  }
  return out;
}

// Rounds up: a file of exactly one page gives 1, and one more byte gives 2. Null and empty files
// also count as one page, so that the count minus one in ShowHexPage cannot wrap below zero.
uint64_t FileInfoPreviewDialog::HexPageCount(const RecoverFileInfo* file) {
  if (!file || file->dataSize <= 0) return 1;
  return (static_cast<uint64_t>(file->dataSize) + kHexPageBytes - 1) / kHexPageBytes;
}

// Pages count from 0 inside and from 1 on screen: page 0 of 3 reads "第 1/3 页".
base::string16 FileInfoPreviewDialog::HexPageText(uint64_t page, uint64_t count) {
  return u"第 " + base::NumberToString16(page + 1) + u"/" + base::NumberToString16(count) +
         u" 页";
}

void FileInfoPreviewDialog::OnBtnViewBinary() { ShowHexPage(0); }

void FileInfoPreviewDialog::UpdateHexPageControls() {
  const uint64_t count = HexPageCount(file_);
  if (uibase::CControlUI* c = Find(u"labHexPage")) c->SetText(HexPageText(hexPage_, count));
  if (uibase::CControlUI* c = Find(u"btnPrevPage")) c->SetEnabled(hexPage_ > 0);
  if (uibase::CControlUI* c = Find(u"btnNextPage")) c->SetEnabled(hexPage_ + 1 < count);
}

void FileInfoPreviewDialog::ShowHexPage(uint64_t page) {
  // A page past the end becomes the last one.
  hexPage_ = std::min(page, HexPageCount(file_) - 1);
  if (tabView_) tabView_->SelectItem(kTabBinary);
  // The encoding choices stay off until ShowBinaryContent has a dump to show.
  SetEncodingOptions(false);
  UpdateHexPageControls();
  if (uibase::CControlUI* c = Find(u"layoutInit")) c->SetVisible(true);
  if (uibase::CControlUI* c = Find(u"layoutCentent")) c->SetVisible(false);
  // The reply of an earlier dump no longer matches; its worker is stopped
  // off this thread.
  const uint64_t generation = ++hexGeneration_;
  base::StopThreadSoon(std::move(hexThread_));
  if (!file_) return;
  hexThread_ = std::make_unique<base::Thread>("FileInfoPreview");
  if (!hexThread_->Start()) return;
  std::weak_ptr<FileInfoPreviewDialog*> self = self_;
  auto file = std::make_shared<const RecoverFileInfo>(*file_);
  auto ui = uiRunner_;
  // Copied for the worker, since hexPage_ belongs to the UI thread and may change before the task
  // runs.
  const uint64_t shown = hexPage_;
  hexThread_->task_runner()->PostTask(FROM_HERE, [self, file, records = records_, ui, generation,
                                                  shown] {
    // Without a runner the dump could not be delivered, so it is not made at all.
    if (!ui) return;
    auto texts = std::make_shared<HexTexts>(MakeHexTexts(file.get(), shown));
    ui->PostTask(FROM_HERE, [self, texts, generation] {
      // Being alive is not enough here: after two quick clicks the replies carry, say, generations
      // 5 and 6, and the first is dropped because the dialog already stands at 6.
      auto alive = self.lock();
      if (alive && *alive && (*alive)->hexGeneration_ == generation)
        (*alive)->ShowBinaryContent(*texts);
    });
  });
}

// Runs on the UI thread when the current page's dump arrives, and swaps the loading layout for the
// content layout. An error goes to the no-content tab instead and leaves the columns untouched.
void FileInfoPreviewDialog::ShowBinaryContent(const HexTexts& texts) {
  if (texts.error != ContentError::kNone) {
    ShowNoContent(texts.error);
    return;
  }
  if (uibase::CControlUI* c = Find(u"layoutInit")) c->SetVisible(false);
  if (uibase::CControlUI* c = Find(u"layoutCentent")) {
    c->SetVisible(true);
    if (auto* box = static_cast<uibase::CContainerUI*>(c->GetInterface(u"Container")))
      box->HomeUp();  // a new page starts at its top
  }
  SetEncodingOptions(true);
  // Each page replaces all three columns.
  const std::pair<const char16_t*, const base::string16*> parts[] = {
      {u"offset", &texts.offsets}, {u"binary", &texts.hex}, {u"txtData", &texts.text}};
  for (const auto& [name, text] : parts)
    if (uibase::CControlUI* c = Find(name)) c->SetText(*text);
  // The three columns sit side by side in one scrolling row as tall as the dump.
  uibase::CControlUI* rows = Find(u"hexRows");
  uibase::CControlUI* offsets = Find(u"offset");
  // The height is measured from the offset column, after its new text is set. The extra 1000 of
  // width keeps its lines from wrapping, so that only the dump's own line breaks count.
  if (rows && offsets) {
    const int height = uibase::CRenderEngine::GetTextSize(GetPaintManager(), offsets->GetText(),
                                                          offsets->GetFont(),
                                                          uibase::DT_WORDBREAK | uibase::DT_NOPREFIX,
                                                          offsets->GetWidth() + 1000).cy;
    // The measured height is divided by the DPI scale before it is set, with 4 to spare: 1500 at a
    // scale of 1.5 gives 1004.
    rows->SetFixedHeight(static_cast<int>(height / GetPaintManager()->GetDpiScale()) + 4);
  }
}

}  // namespace ui
