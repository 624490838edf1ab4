/*
 * Runs the save and open dialogs for result files and turns the outcome of a write or read into a
 * message box and a bool. Both directions share one file filter. On import the caller's callback
 * is passed straight to the reader, and the report is judged only afterwards, so a false result
 * does not mean that no files were handed over.
 */
#include "dui/ScanResultDialogs.h"

#include "common/string_format.h"
#include "dui/DuiMessageBox.h"
#include "uibase/open_file_dialog.h"
#include "uibase/save_file_dialog.h"

namespace {

constexpr char16_t kProductName[] = u"Tolvane";

uibase::CFileBrowserWnd::Options ResultFileOptions() {
  uibase::CFileBrowserWnd::Options options;
  options.filters.push_back({FormatWide(u"%s文件(*.KZT)", kProductName), u"*.KZT"});
  options.filterIndex = 1;
  return options;
}

}  // namespace

bool ExportScanResult(uibase::HWND owner) {
  uibase::CFileBrowserWnd::Options options = ResultFileOptions();
  options.title = u"导出数据";
  options.defaultExtension = u"KZT";
  base::FilePath path;
  if (!uibase::GetSaveFileName(owner, options, &path))
    return false;
  bool keyNotSaved = false;
  // Nothing is shown on success. On failure the flag picks the message: either the key file could
  // not be saved, without which the export would be unreadable later, or the file could not be
  // written.
  if (WriteScanResultFile(path, &keyNotSaved))
    return true;
  ui::DuiMessageBox::Show(owner,
                          keyNotSaved ? base::string16(u"密钥文件无法保存，导出的数据以后将无法读取，"
                                                       u"未导出数据!")
                                      : base::string16(u"无法写入该文件，导出数据失败!"),
                          0);
  return false;
}

bool ImportScanResult(uibase::HWND owner, const ImportedFileCallback& onFile, bool scanRunning) {
  // Checked before anything is opened, so no record can reach the callback from here while a scan
  // runs.
  if (scanRunning) {
    ui::DuiMessageBox::Show(owner, u"正在扫描，请先停止扫描再导入数据。", 0);
    return false;
  }
  uibase::CFileBrowserWnd::Options options = ResultFileOptions();
  options.title = u"导入数据";
  base::FilePath path;
  if (!uibase::GetOpenFileName(owner, options, &path))
    return false;
  ImportedData report;
  if (!ReadScanResultFile(path, onFile, &report)) {
    ui::DuiMessageBox::Show(owner,
                            report.volumeNameTooLong
                                ? FormatWide(u"无法导入该文件：其中的分区名超过%d个字符，文件无效!",
                                             static_cast<int>(kMaxResultVolumeName))
                                : base::string16(u"无法读取该文件，文件无效或已损坏!"),
                            0);
    return false;
  }
  // Both counts must be zero for the file to count as empty. With 0 files and 2 unnamed ones the
  // code goes on and ends in the closing message, which says that 2 were left out.
  if (report.files == 0 && report.unnamed == 0) {
    ui::DuiMessageBox::Show(owner, u"该文件中没有任何文件记录，没有导入数据!", 0);
    return false;
  }
  if (report.dataError != ContentError::kNone) {
    // The files are listed, but their contents cannot be read.
    ui::DuiMessageBox::Show(owner,
                            FormatWide(u"无法读取导入文件的数据(%s)，这些文件无法预览和恢复!",
                                       ContentErrorText(report.dataError)),
                            0);
    return false;
  }
  // Gathers both kinds of partial loss into one message. With 3 files lacking content and 2
  // unnamed, a single box shows both sentences, and the result is false although the import has
  // finished.
  base::string16 left;
  if (report.withoutContent > 0) {
    // Listed without content, as a scan lists files it could not keep.
    left += FormatWide(u"其中%I64d个文件的数据不在数据文件中，这些文件无法预览和恢复。",
                       static_cast<int64_t>(report.withoutContent));
  }
  if (report.unnamed > 0) {
    left += FormatWide(u"%I64d个文件没有文件名，未导入。",
                       static_cast<int64_t>(report.unnamed));
  }
  if (!left.empty()) {
    ui::DuiMessageBox::Show(owner, u"导入数据完成!" + left, 0);
    return false;
  }
  return true;
}
