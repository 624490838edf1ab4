/*
 * Gives the window tests a temporary folder for their layouts and a window that records what
 * reaches it. A test writes its XML into the folder, starts the environment on that path, creates
 * the window by layout name and later reads the recorded notes, keys and messages. The folder must
 * outlive its use, as it is deleted with its object.
 */
#ifndef TESTS_UIBASE_UI_TEST_WINDOW_H_
#define TESTS_UIBASE_UI_TEST_WINDOW_H_

#include <string>
#include <vector>

#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "base/strings/utf_string_conversions.h"
#include "uibase/test/ui_driver.h"
#include "uibase/test/ui_test_env.h"
#include "uibase/window_impl_base.h"

namespace uibase {
namespace test {

// A folder of layouts written by the test.
class SkinFolder {
 public:
  SkinFolder() { dir_.CreateUniqueTempDir(); }
  void Write(const std::string& name, const std::string& xml) {
    base::WriteFile(dir_.GetPath().Append(name), xml);
  }
  std::string path() const { return dir_.GetPath().value(); }

 private:
  base::ScopedTempDir dir_;
};

// A window over a layout that records what reaches it.
class TestWindow : public WindowImplBase {
 public:
  explicit TestWindow(std::u16string skin) : skin_(std::move(skin)) {}

  // Notes the type and, if the sender has one, its name, as in "tabselect tab". This happens
  // before the base class acts, so notes added during its handling come after.
  void Notify(TNotifyUI& msg) override {
    std::string entry = base::UTF16ToUTF8(msg.sType);
    if (msg.pSender && !msg.pSender->GetName().empty())
      entry += " " + base::UTF16ToUTF8(msg.pSender->GetName());
    notes.push_back(entry);
    WindowImplBase::Notify(msg);
  }
  // Needs a sender, unlike Notify, which also accepts a null one.
  void OnClick(TNotifyUI& msg) override {
    notes.push_back("OnClick " + base::UTF16ToUTF8(msg.pSender->GetName()));
  }
  LRESULT ResponseDefaultKeyEvent(WPARAM key) override {
    keys.push_back(static_cast<int>(key));
    // Claims only Escape as handled.
    return key == VK_ESCAPE ? 1 : 0;
  }
  LRESULT HandleCustomMessage(UINT msg, WPARAM wp, LPARAM lp, BOOL& handled) override {
    // Messages from WM_USER up are recorded and stop here; lower ones go on to the base class.
    if (msg >= WM_USER) {
      custom.push_back({msg, wp, lp});
      handled = 1;
      return 0;
    }
    return WindowImplBase::HandleCustomMessage(msg, wp, lp, handled);
  }
  void OnFinalMessage(HWND hwnd) override {
    WindowImplBase::OnFinalMessage(hwnd);
    final_message = true;
  }

  // Holds the raw parameters. A pointer in them is neither copied nor freed, so the test that
  // expects one must release it.
  struct Custom {
    UINT msg;
    WPARAM wparam;
    LPARAM lparam;
  };
  std::vector<std::string> notes;
  std::vector<int> keys;
  std::vector<Custom> custom;
  bool final_message = false;

 protected:
  const char16_t* GetWindowClassName() const override { return u"TestWindow"; }
  base::string16 GetSkinFile() override { return skin_; }

 private:
  std::u16string skin_;
};

}  // namespace test
}  // namespace uibase

#endif  // TESTS_UIBASE_UI_TEST_WINDOW_H_
