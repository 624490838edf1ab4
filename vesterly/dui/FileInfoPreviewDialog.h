#ifndef VESTERLY_DUI_FILEINFOPREVIEWDIALOG_H_
#define VESTERLY_DUI_FILEINFOPREVIEWDIALOG_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/strings/string16.h"
#include "dui/WindowBase.h"
#include "model/ContentError.h"
#include "platform/graphics/picture_decoder.h"

class RecoverFileInfo;

namespace base {
class SingleThreadTaskRunner;
class Thread;
}  // namespace base

namespace uibase {
class CControlUI;
class CTabLayoutUI;
}  // namespace uibase

namespace ui {

class PreviewThumbBar;

// The modal preview of one found file ("FileInfoPreviewDialog.xml"): its
// picture, its text, or "not supported", and on request a hexadecimal dump;
// for a file whose content is not available, that and why, in every view.
// Large pictures, large texts and dumps are made on worker threads
// ("loadimage_thread", "loadtext_thread", "FileInfoPreview"); their tasks
// hold a copy of the file and the store's records, and the window hands the
// workers over to be stopped off the UI thread, so closing it never waits
// for them. A reply that arrives after the window has gone is dropped.
class FileInfoPreviewDialog : public WindowBase {
 public:
  // Pictures and texts up to this data size are read on the UI thread.
  static constexpr int64_t kMaxUiThreadBytes = 0x1FFFFF;
  // Pictures up to this data size are previewed (larger ones on a worker),
  // decoded no larger than the preview.
  static constexpr int64_t kMaxPictureBytes = 64 * 1024 * 1024;
  // Nor pictures of more pixels than this.
  static constexpr uint64_t kMaxPicturePixels = 100 * 1000 * 1000;
  // The text page shows no more than this many bytes from the start of a
  // file, cut at a character boundary.
  static constexpr uint64_t kMaxTextBytes = 16 * 1024;
  // The dump shows the contents a page at a time; no more than a page is
  // read at once.
  static constexpr uint32_t kHexPageBytes = 16 * 1024;
  static constexpr const char16_t* kErrorText = u"程序遇到错误,数据无法正常显示";
  static constexpr const char16_t* kLoadingText = u"正在加载数据,请稍后...";
  static constexpr const char16_t* kTooLargeText = u"文件太大，无法预览";

  enum Tab {
    kTabOpening = 0,
    kTabNotSupported = 1,
    kTabBinary = 2,
    kTabPicture = 3,
    kTabText = 4,
    kTabNoContent = 5,
  };

  // A page of the dump; no texts when |error| says why the content could
  // not be read.
  struct HexTexts {
    base::string16 offsets, hex, text;
    ContentError error = ContentError::kNone;
  };

  // Shows the window modally over |owner| (may be null); returns 1.
  static int ShowDialog(WindowBase* owner, RecoverFileInfo* file);

  explicit FileInfoPreviewDialog(RecoverFileInfo* file);
  ~FileInfoPreviewDialog() override;

  // "文件预览-name（size）", the name completed by the file's extension
  // field when it has none of its own.
  static base::string16 TitleText(const RecoverFileInfo& file);
  // The note over a text cut after |shownBytes| bytes: "仅显示前 16384 字节"
  // (UI thread).
  static base::string16 TextCutNote(uint64_t shownBytes);
  // The text of a file's bytes (PreviewText) as far as kMaxTextBytes reach;
  // |shownBytes| (may be null) gets how many bytes it shows.
  static base::string16 TextFromData(const uint8_t* data, size_t size,
                                     size_t* shownBytes = nullptr);
  // The picture of |file| decoded to fit |width| x |height|; nothing when it
  // cannot be read or decoded, or when it is too large; |why| (may be null)
  // gets the reason when its content could not be read. Any thread.
  static plat::DecodedPicture DecodeFilePicture(const RecoverFileInfo* file, int width,
                                                int height, ContentError* why = nullptr);
  // The dump of page |page| (kHexPageBytes each) of the contents; nothing
  // for an empty file, or the reason when they cannot be read. Its text
  // column is cut into rows.
  static HexTexts MakeHexTexts(const RecoverFileInfo* file, uint64_t page = 0);
  // The pages of the dump of |file| (at least one).
  static uint64_t HexPageCount(const RecoverFileInfo* file);
  // "第 1/3 页".
  static base::string16 HexPageText(uint64_t page, uint64_t count);
  // "原因：" and the reason's text.
  static base::string16 NoContentReasonText(ContentError why);

  // Run on the picture worker before each decode (tests hold it there). Set
  // only while no preview worker runs.
  static void SetDecodeHookForTesting(std::function<void()> hook);

  void OnBtnViewBinary();
  // Shows the page before or after the one shown, when there is one.
  void ShowHexPage(uint64_t page);
  uint64_t hex_page() const { return hexPage_; }
  bool hex_thread_running() const;
  bool text_thread_running() const;
  bool image_thread_running() const;

 protected:
  const char16_t* GetWindowClassName() const override { return u"FileInfoPreviewDialog"; }
  void OnFinalMessage(uibase::HWND hwnd) override;
  void InitWindow() override;
  base::string16 GetSkinFile() override { return u"FileInfoPreviewDialog.xml"; }
  void BindControlEvents() override;
  uibase::CControlUI* CreateControl(const base::string16& pstrClass) override;

 private:
  void SetPreviewTitle();
  void UpdateImageContent();
  void UpdateTextContent();
  void ShowBrokenImage();
  void ShowPicture(plat::DecodedPicture picture, ContentError why);
  // The page that says the content is not available and why; there is no
  // dump to ask for then.
  void ShowNoContent(ContentError why);
  struct TextStart {
    base::string16 text;
    uint64_t shown = 0;  // as SetTextContent's |shownBytes|
    ContentError why = ContentError::kNone;
  };
  // The text page's text of the file's first bytes (any thread).
  static TextStart ReadTextStart(const RecoverFileInfo& file);
  void ShowTextStart(const TextStart& start);
  // A notice in place of the picture; an empty one shows the picture again.
  void SetImageNote(const base::string16& text);
  // |shownBytes|: how much of the file a cut text shows; 0 for a whole one.
  void SetTextContent(const base::string16& text, uint64_t shownBytes);
  void ShowBinaryContent(const HexTexts& texts);
  void UpdateHexPageControls();
  void SetEncodingOptions(bool enabled);
  void StopWorkers();
  uibase::CControlUI* Find(const char16_t* name);

  RecoverFileInfo* file_;
  // Keeps the found-file store's records, |file_| among them, alive while the
  // window and its workers read it.
  std::shared_ptr<const void> records_;
  uibase::CTabLayoutUI* tabView_ = nullptr;
  PreviewThumbBar* imageData_ = nullptr;
  std::unique_ptr<base::Thread> hexThread_;
  uint64_t hexGeneration_ = 0;  // the dump whose reply is awaited
  uint64_t hexPage_ = 0;
  std::unique_ptr<base::Thread> textThread_;
  std::unique_ptr<base::Thread> imageThread_;
  std::shared_ptr<base::SingleThreadTaskRunner> uiRunner_;
  // Replies hold a weak copy; it is reset when the window goes.
  std::shared_ptr<FileInfoPreviewDialog*> self_;
};

}  // namespace ui

#endif  // VESTERLY_DUI_FILEINFOPREVIEWDIALOG_H_
