/*
 * Lets the user walk the file system in a modal window and hands one path back. Run creates the
 * window and blocks; InitWindow fills the controls and calls Browse, which reads a folder into
 * entries_ and builds a list row per entry. A row's tag is its index in entries_, so the two are
 * rebuilt together and handlers go from row to entry through the tag. Notify turns clicks and
 * Enter into Browse or Accept, and an accepted path ends in Finish, which stores chosen_ for Run.
 */
#include "uibase/file_browser_window.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/files/file_util.h"
#include "base/strings/string_util.h"
#include "base/strings/utf_string_conversions.h"
#include "uibase/edit.h"
#include "uibase/label.h"
#include "uibase/list.h"

namespace uibase {

namespace {

constexpr int kRowHeight = 28;

// The size test comes first: the subtraction is unsigned and would wrap for a name shorter than
// the tail.
bool EndsWithCaseInsensitive(const base::string16& text, const base::string16& tail) {
  return text.size() >= tail.size() &&
         base::EqualsCaseInsensitiveASCII(
             base::StringPiece16(text).substr(text.size() - tail.size()), tail);
}

// Builds a row without a tag, which Browse adds. Icon and label ignore the mouse so that the row
// itself, which carries the tag, receives the click.
CControlUI* MakeRow(CPaintManagerUI* manager, const base::string16& name, bool folder) {
  auto* row = new CListContainerElementUI;
  row->SetFixedHeight(kRowHeight);
  row->SetInset(RECT{8, 0, 8, 0});
  row->SetChildPadding(8);
  auto* icon = new CControlUI;
  icon->SetFixedWidth(20);
  icon->SetPadding(RECT{0, 4, 0, 4});
  icon->SetBkImage(folder ? u"file='common/folder.png'" : u"file='common/file.png'");
  icon->SetMouseEnabled(false);
  row->Add(icon);
  auto* label = new CLabelUI;
  label->SetText(name);
  label->SetMouseEnabled(false);
  label->SetAttribute(u"endellipsis", u"true");
  row->Add(label);
  row->SetManager(manager, nullptr, false);
  return row;
}

}  // namespace

CFileBrowserWnd::CFileBrowserWnd(Mode mode, Options options)
    : mode_(mode), options_(std::move(options)) {}

CFileBrowserWnd::~CFileBrowserWnd() = default;

// |chosen| may be null and is left untouched on failure or cancel. chosen_ is read after ShowModal
// returns, so Finish has to set it before closing.
bool CFileBrowserWnd::Run(HWND owner, base::FilePath* chosen) {
  if (!Create(owner, options_.title.c_str(), WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW))
    return false;
  CenterWindow();
  if (ShowModal() != IDOK || chosen_.empty())
    return false;
  if (chosen)
    *chosen = chosen_;
  return true;
}

bool CFileBrowserWnd::MatchesFilter(const base::string16& name, const base::string16& patterns) {
  for (const base::string16& p :
       base::SplitString(patterns, u";", base::WhitespaceHandling::TRIM_WHITESPACE,
                         base::SplitResult::SPLIT_WANT_NONEMPTY)) {
    if (p == u"*" || p == u"*.*")
      return true;
    // Only a leading '*' is a wildcard: "*.txt" leaves ".txt", which matches the end of
    // "Notes.TXT". Other patterns must equal the whole name.
    if (p.size() > 1 && p[0] == u'*') {
      if (EndsWithCaseInsensitive(name, p.substr(1)))
        return true;
    } else if (base::EqualsCaseInsensitiveASCII(name, p)) {
      return true;
    }
  }
  return false;
}

void CFileBrowserWnd::InitWindow() {
  SetWindowText(m_hWnd, options_.title.c_str());
  list_ = static_cast<CListUI*>(m_PaintManager.FindControl(u"listFiles"));
  folderEdit_ = static_cast<CEditUI*>(m_PaintManager.FindControl(u"editFolder"));
  nameEdit_ = static_cast<CEditUI*>(m_PaintManager.FindControl(u"editName"));
  if (CControlUI* title = m_PaintManager.FindControl(u"labTitle"))
    title->SetText(options_.title);
  if (CControlUI* ok = m_PaintManager.FindControl(u"btnOk"))
    ok->SetText(mode_ == Mode::kOpen ? u"打开" : mode_ == Mode::kSave ? u"保存" : u"确定");
  if (CControlUI* nameCaption = m_PaintManager.FindControl(u"labName"))
    nameCaption->SetText(mode_ == Mode::kFolder ? u"文件夹:" : u"文件名:");
  if (CControlUI* filterRow = m_PaintManager.FindControl(u"rowFilter"))
    filterRow->SetVisible(mode_ != Mode::kFolder);
  if (CControlUI* filter = m_PaintManager.FindControl(u"labFilter")) {
    // A non-empty filter proves that filterIndex is in range, so the lookup is valid: index 1
    // reads filters[0].
    filter->SetText(CurrentFilter().empty() ? u"所有文件(*.*)"
                                            : options_.filters[options_.filterIndex - 1].description);
  }
  if (nameEdit_)
    nameEdit_->SetText(options_.fileName);
  base::FilePath start = options_.folder;
  if (start.empty() || !base::DirectoryExists(start))
    start = base::GetHomeDir();
  Browse(start);
}

// An index out of range gives an empty pattern, which Browse takes as no filtering.
base::string16 CFileBrowserWnd::CurrentFilter() const {
  const int i = options_.filterIndex - 1;
  if (i < 0 || i >= static_cast<int>(options_.filters.size()))
    return base::string16();
  return options_.filters[i].pattern;
}

void CFileBrowserWnd::Browse(const base::FilePath& folder) {
  folder_ = folder;
  entries_.clear();
  std::error_code ec;
  const base::string16 filter = CurrentFilter();
  // The error_code overloads keep an unreadable folder from throwing: the loop ends and the list
  // shows what was read so far.
  for (std::filesystem::directory_iterator it(folder.value(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string leaf = it->path().filename().string();
    if (leaf.empty() || leaf[0] == '.')
      continue;
    std::error_code typeError;
    // is_directory follows symbolic links, so a link to a folder is listed as a folder; an entry
    // whose type can't be read counts as a file.
    const bool isFolder = it->is_directory(typeError);
    if (!isFolder && mode_ == Mode::kFolder)
      continue;
    const base::string16 name = base::UTF8ToUTF16(leaf);
    if (!isFolder && !filter.empty() && !MatchesFilter(name, filter))
      continue;
    entries_.push_back({name, isFolder});
  }
  // Sorting precedes the rows, since tags are positions in the sorted vector. Folders come first,
  // then names without regard to ASCII case: folder "src", then "Alpha.txt", then "beta.txt".
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder)
      return a.folder;
    return base::CompareCaseInsensitiveASCII(a.name, b.name) < 0;
  });
  if (folderEdit_)
    folderEdit_->SetText(folder_.AsUTF16());
  if (list_) {
    list_->RemoveAll();
    for (size_t i = 0; i < entries_.size(); ++i) {
      CControlUI* row = MakeRow(&m_PaintManager, entries_[i].name, entries_[i].folder);
      row->SetTag(i);
      list_->Add(row);
    }
  }
  ShowError(base::string16());
}

// Null without a selection. The pointer goes into entries_ and is valid until the next Browse
// clears them.
const CFileBrowserWnd::Entry* CFileBrowserWnd::SelectedEntry() const {
  if (!list_ || list_->GetCurSel() < 0)
    return nullptr;
  const size_t i = list_->GetItemAt(list_->GetCurSel())->GetTag();
  return i < entries_.size() ? &entries_[i] : nullptr;
}

void CFileBrowserWnd::ShowError(const base::string16& text) {
  if (CControlUI* error = m_PaintManager.FindControl(u"labError"))
    error->SetText(text);
}

// Resolves the name field to a path, then finishes, enters a folder, asks or reports an error.
// With an empty field the selection decides: folder mode takes the selected folder or else the
// shown one, while the file modes enter a selected folder and otherwise do nothing.
void CFileBrowserWnd::Accept() {
  base::string16 name = nameEdit_ ? nameEdit_->GetText() : base::string16();
  name = base::TrimWhitespace(name);
  if (name.empty()) {
    const Entry* selected = SelectedEntry();
    if (mode_ == Mode::kFolder) {
      Finish(selected && selected->folder ? folder_.Append(selected->name) : folder_);
    } else if (selected && selected->folder) {
      Browse(folder_.Append(selected->name));
    }
    return;
  }
  base::FilePath path = base::FilePath::FromUTF16(name);
  if (!path.IsAbsolute())
    path = folder_.Append(name);
  if (base::DirectoryExists(path)) {
    if (mode_ == Mode::kFolder) {
      Finish(path);
    } else {
      // The field is emptied first, or the next OK would resolve the name again: "docs" would then
      // mean docs/docs.
      if (nameEdit_)
        nameEdit_->SetText(base::string16());
      Browse(path);
    }
    return;
  }
  switch (mode_) {
    case Mode::kFolder:
      ShowError(u"文件夹不存在。");
      return;
    case Mode::kOpen:
      if (!base::PathExists(path)) {
        ShowError(u"文件不存在。");
        return;
      }
      Finish(path);
      return;
    case Mode::kSave:
      // The extension is added before the checks below, so they and the replace question see the
      // final name: "report" with "txt" becomes "report.txt".
      if (!options_.defaultExtension.empty() && path.Extension().empty())
        path = path.AddExtension(base::UTF16ToUTF8(options_.defaultExtension));
      // A typed name can hold folders, as in "sub/a.txt", so its parent has to exist too.
      if (!base::DirectoryExists(path.DirName())) {
        ShowError(u"文件夹不存在。");
        return;
      }
      if (base::PathExists(path)) {
        AskReplace(path);
        return;
      }
      Finish(path);
      return;
  }
}

// Asks inside the window by swapping the button row for the replace row, and returns at once. The
// answer arrives as a later click, so the path waits in pending_: btnReplace finishes with it,
// btnKeep drops it and brings the buttons back.
void CFileBrowserWnd::AskReplace(const base::FilePath& path) {
  pending_ = path;
  if (CControlUI* text = m_PaintManager.FindControl(u"labReplace"))
    text->SetText(path.BaseName().AsUTF16() + u" 已存在，要替换它吗?");
  if (CControlUI* buttons = m_PaintManager.FindControl(u"rowButtons"))
    buttons->SetVisible(false);
  if (CControlUI* confirm = m_PaintManager.FindControl(u"rowReplace"))
    confirm->SetVisible(true);
}

void CFileBrowserWnd::Finish(const base::FilePath& path) {
  chosen_ = path;
  Close(IDOK);
}

void CFileBrowserWnd::Notify(TNotifyUI& msg) {
  const base::string16 name = msg.pSender ? msg.pSender->GetName() : base::string16();
  if (msg.sType == u"click") {
    if (name == u"btnOk") {
      Accept();
    } else if (name == u"btnCancel" || name == u"btnClose") {
      Close(IDCANCEL);
    } else if (name == u"btnUp") {
      // At the root DirName returns the same path, so the button does nothing there.
      const base::FilePath parent = folder_.DirName();
      if (parent != folder_)
        Browse(parent);
    } else if (name == u"btnHome") {
      Browse(base::GetHomeDir());
    } else if (name == u"btnReplace") {
      Finish(pending_);
    } else if (name == u"btnKeep") {
      pending_ = base::FilePath();
      m_PaintManager.FindControl(u"rowReplace")->SetVisible(false);
      m_PaintManager.FindControl(u"rowButtons")->SetVisible(true);
    }
    return;
  }
  if (msg.sType == u"itemclick" && msg.pSender) {
    const size_t i = msg.pSender->GetTag();
    // A single click copies only file names; clicking a folder leaves the typed name alone, so a
    // save name survives browsing.
    if (i < entries_.size() && !entries_[i].folder && nameEdit_)
      nameEdit_->SetText(entries_[i].name);
    return;
  }
  if (msg.sType == u"itemactivate" && msg.pSender) {
    const size_t i = msg.pSender->GetTag();
    if (i >= entries_.size())
      return;
    if (entries_[i].folder) {
      Browse(folder_.Append(entries_[i].name));
    } else {
      if (nameEdit_)
        nameEdit_->SetText(entries_[i].name);
      // Goes through Accept so that activating a file gets the same checks as OK, including the
      // replace question.
      Accept();
    }
    return;
  }
  if (msg.sType == u"return") {
    if (msg.pSender == folderEdit_) {
      const base::FilePath typed = base::FilePath::FromUTF16(folderEdit_->GetText());
      if (base::DirectoryExists(typed))
        Browse(typed);
      else
        ShowError(u"文件夹不存在。");
    } else if (msg.pSender == nameEdit_) {
      Accept();
    }
    return;
  }
  WindowImplBase::Notify(msg);
}

LRESULT CFileBrowserWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  // Escape ends the dialog like btnCancel, so Run returns false.
  if (wParam == VK_ESCAPE) {
    Close(IDCANCEL);
    return 1;
  }
  return 0;
}

}  // namespace uibase
