#ifndef TESTS_VESTERLY_DUI_RESULT_PAGE_FIXTURE_H_
#define TESTS_VESTERLY_DUI_RESULT_PAGE_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "base/files/file_path.h"
#include "dui/FoundFileQueue.h"
#include "model/FileExtensionManager.h"
#include "model/RecoverFileInfo.h"
#include "model/ScanResultStore.h"
#include "tests/vesterly/dui/result_page_host.h"
#include "tests/vesterly/dui/result_ui_test_util.h"
#include "uibase/option.h"
#include "uibase/test/ui_driver.h"
#include "uibase/test/ui_test_env.h"

namespace result_page_test {

// The result page in a headless main window, with the found-file store and
// queue emptied when the test ends.
class ResultPageFixture : public ::testing::Test {
 protected:
  ResultPageFixture() : env_(skin_.path()) { skin_.Write("PageHost.xml", kHostLayout); }
  void SetUp() override {
    // The counts below hold for this test's files only, whatever ran before.
    ClearFoundFiles();
    ASSERT_TRUE(FileExtensionManager::GetInstance()->LoadFrom(
        base::FilePath(TOLVANE_PROGRAM_DIR).Append(std::string_view("data/Extension.dat"))));
    host_.Create(nullptr, u"Result", uibase::WS_POPUP | uibase::WS_VISIBLE, 0);
    env_.RunUntilIdle();
    ASSERT_NE(host_.page, nullptr);
    page_ = host_.page;
    driver_ = std::make_unique<uibase::test::UiDriver>(host_.GetPaintManager());
    list_ = driver_->FindAs<DisplayListUI>(u"listFile", u"DisplayListUI");
    tiles_ = driver_->FindAs<ThumbViewTileLayout>(u"fileThumbTile", u"ThumbViewTileLayout");
    ASSERT_TRUE(list_ && tiles_);
  }
  // Before the files of derived fixtures go. The page itself lives as long
  // as the window object; its thumbnail worker, which reads the files, ends here.
  void TearDown() override {
    if (page_)
      page_->thumb_delegate()->Stop();
    if (uibase::IsWindow(host_.GetHWND()))
      uibase::DestroyWindow(host_.GetHWND());
    ClearFoundFiles();
  }
  static void ClearFoundFiles() {
    ScanResultStore* store = ScanResultStore::GetInstance();
    store->Clear();
    store->ClearChecked();
    store->ClearSearchResults();
    std::vector<RecoverFileInfo*> rest;
    while (FoundFileQueue::GetInstance()->TakeUpTo(&rest)) {
    }
  }

  RecoverFileInfo* RowFile(int i) {
    return reinterpret_cast<RecoverFileInfo*>(list_->GetItemAt(i)->GetTag());
  }
  uibase::COptionUI* RowTick(int i) {
    return static_cast<uibase::COptionUI*>(
        host_.GetPaintManager()
            ->FindSubControlByName(list_->GetItemAt(i), u"optSelect")
            ->GetInterface(u"Option"));
  }
  void ClickOption(uibase::COptionUI* option) {
    ASSERT_NE(option, nullptr);
    ASSERT_TRUE(option->Activate())
        << option->IsVisible() << option->IsEnabled() << option->GetPos().top;
  }
  base::string16 Text(const char16_t* name) { return driver_->Find(name)->GetText(); }
  bool SelectAllBox() {
    return driver_->FindAs<uibase::COptionUI>(u"checkSelectAll", u"Option")->IsSelected();
  }

  result_ui_test::ResultSkin skin_;
  result_ui_test::ProgramFolder program_;
  uibase::test::UiTestEnvironment env_;
  PageHostWindow host_;
  WizardModeResultWidget* page_ = nullptr;
  std::unique_ptr<uibase::test::UiDriver> driver_;
  DisplayListUI* list_ = nullptr;
  ThumbViewTileLayout* tiles_ = nullptr;
};

}  // namespace result_page_test

#endif  // TESTS_VESTERLY_DUI_RESULT_PAGE_FIXTURE_H_
