/*
 * Checks the search box of the result page against four known file names in the shared result
 * store. The fixture writes a small layout, opens a host window, builds the box from its own
 * layout and hangs it into an empty row, then attaches a sink that records notifications. The
 * tests type or set text and compare two things: the order of the notifications and the names left
 * in the store's search results. The store keeps plain pointers to the fixture's records, so it is
 * emptied before they are freed.
 */
#include "dui/SearchEdit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dui/SearchEditNotify.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/ScanResultStore.h"
#include "tests/vesterly/dui/result_ui_test_util.h"
#include "uibase/dialog_builder.h"

namespace {

using result_ui_test::ResultHostWindow;
using result_ui_test::ResultSkin;
using uibase::test::UiDriver;
using uibase::test::UiTestEnvironment;

// "searchEditHor" is left empty for the fixture to fill; "otherEdit" is there to take the focus
// away from the search box.
constexpr char kLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="320,90">
  <Font id="0" name="WenQuanYi Micro Hei" size="13" default="true"/>
  <VerticalLayout bkcolor="#FFF3F5F8" inset="12,12,12,12" childpadding="8">
    <HorizontalLayout name="searchEditHor" height="30"/>
    <Edit name="otherEdit" height="26"/>
  </VerticalLayout>
</Window>)";

class RecordingNotify : public ui::SearchEditNotify {
 public:
  void OnSearchResultsReady() override { calls.push_back("ready"); }
  void OnSearchStarting() override { calls.push_back("starting"); }
  void OnSearchCleared() override { calls.push_back("cleared"); }
  std::vector<std::string> calls;
};

class SearchEditTest : public ::testing::Test {
 protected:
  // Skin() runs while env_ is being initialised, so the layout is on disk before the environment
  // is given the skin folder.
  SearchEditTest() : env_(Skin()), host_(u"Search.xml") {
    for (const char16_t* name : {u"Report.doc", u"report.txt", u"photo.JPG", u"old report.doc"}) {
      // Each record is allocated on its own, so the pointers given to the store stay valid when
      // the vector grows.
      files_.push_back(std::make_unique<RecoverFileInfo>());
      files_.back()->fileName = name;
      store()->AddFile(&volume_, files_.back().get());
    }
    host_.Create(nullptr, u"Host", uibase::WS_POPUP | uibase::WS_VISIBLE, 0);
    // As the result page does: build the layout and add it to "searchEditHor".
    uibase::CDialogBuilder builder;
    // The host is passed as the callback, and its CreateControl makes the "SearchEdit" control
    // named by the layout.
    uibase::CControlUI* root = builder.Create(u"SearchEdit.xml", nullptr, &host_, nullptr);
    EXPECT_NE(root, nullptr) << builder.GetLastError();
    edit_ = ui::SearchEdit::FromLayout(root);
    EXPECT_NE(edit_, nullptr);
    if (edit_)
      edit_->SetSearchNotify(&notify_);
    auto* hor = static_cast<uibase::CContainerUI*>(
        host_.GetPaintManager()->FindControl(u"searchEditHor")->GetInterface(u"Container"));
    hor->Add(root);
    env_.RunUntilIdle();
  }
  ~SearchEditTest() override {
    // Must happen in the destructor body: files_ is destroyed right after it, and the store would
    // be left with dangling pointers.
    store()->Clear();
    store()->ClearSearchResults();
  }
  const std::string& Skin() {
    skin_.Write("Search.xml", kLayout);
    return path_ = skin_.path();
  }
  static ScanResultStore* store() { return ScanResultStore::GetInstance(); }
  std::vector<base::string16> Results() {
    std::vector<base::string16> names;
    for (RecoverFileInfo* f : store()->GetSearchResults())
      names.push_back(f->fileName);
    return names;
  }

  // The order of these members matters: Skin() uses skin_ and path_ to initialise env_, so both
  // must be declared before it.
  ResultSkin skin_;
  std::string path_;
  UiTestEnvironment env_;
  ResultHostWindow host_;
  PartitionerInfo volume_;
  std::vector<std::unique_ptr<RecoverFileInfo>> files_;
  ui::SearchEdit* edit_ = nullptr;
  RecordingNotify notify_;
};

TEST_F(SearchEditTest, TypedTextSearchesTheNamesCaseSensitively) {
  ASSERT_NE(edit_, nullptr);
  UiDriver driver(host_.GetPaintManager());
  ASSERT_TRUE(driver.Click(u"editSearch"));
  // The steps build on each other's text. Typing "eport" after "r" makes "report", one search for
  // each of the five characters, hence five pairs of calls. "Report.doc" matches "r" through its
  // inner r, but drops out at "report" because case counts.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> calls;
    std::vector<base::string16> results;
  } steps[] = {
      {"type r", [&] { driver.Type(u"r"); }, {"starting", "ready"},
       {u"Report.doc", u"report.txt", u"old report.doc"}},
      {"type eport", [&] { driver.Type(u"eport"); },
       {"starting", "ready", "starting", "ready", "starting", "ready", "starting", "ready",
        "starting", "ready"},
       {u"report.txt", u"old report.doc"}},
      {"upper case finds only upper case", [&] { edit_->SetText(u"Report"); },
       {"starting", "ready"}, {u"Report.doc"}},
      {"no match", [&] { edit_->SetText(u"jpg"); }, {"starting", "ready"}, {}},
      {"the extension is part of the name", [&] { edit_->SetText(u".JPG"); },
       {"starting", "ready"}, {u"photo.JPG"}},
      {"deleting the last character", [&] {
         // Setting the text notifies too, so the record is emptied afterwards and only the key's
         // effect is compared. Deleting the one character leaves no text, which clears the search
         // instead of starting one.
         edit_->SetText(u"x");
         notify_.calls.clear();
         driver.Key(uibase::VK_BACK);
       }, {"cleared"}, {}},
      {"the close button", [&] {
         edit_->SetText(u"photo");
         notify_.calls.clear();
         driver.Click(u"edit_close_btn");
       }, {"cleared"}, {}},
      {"the search button adds nothing", [&] {
         edit_->SetText(u"photo");
         notify_.calls.clear();
         // The results come from setting the text; the button must neither repeat the search nor
         // clear it.
         driver.Click(u"edit_search_btn");
       }, {}, {u"photo.JPG"}},
  };
  for (Step& s : steps) {
    notify_.calls.clear();
    s.act();
    EXPECT_EQ(notify_.calls, s.calls) << s.what;
    EXPECT_EQ(Results(), s.results) << s.what;
  }
  EXPECT_EQ(edit_->GetText(), u"photo");
}

TEST_F(SearchEditTest, KeysWhileAnotherControlHasTheFocusStartNoSearch) {
  UiDriver driver(host_.GetPaintManager());
  ASSERT_TRUE(driver.Click(u"otherEdit"));
  // These keys go to "otherEdit", so neither the text nor Enter may reach the search box.
  driver.Type(u"report");
  driver.Key(uibase::VK_RETURN);
  EXPECT_TRUE(notify_.calls.empty());
  EXPECT_TRUE(store()->GetSearchResults().empty());
}

TEST_F(SearchEditTest, WithoutASinkTheResultsAreStillBuilt) {
  edit_->SetSearchNotify(nullptr);
  edit_->SetText(u"doc");
  // The names come in the order in which the fixture added them.
  EXPECT_EQ(Results(), (std::vector<base::string16>{u"Report.doc", u"old report.doc"}));
}

TEST_F(SearchEditTest, Shot) {
  UiDriver driver(host_.GetPaintManager());
  ASSERT_TRUE(driver.Click(u"editSearch"));
  driver.Type(u"报告 report");
  EXPECT_TRUE(driver.SavePng(result_ui_test::ShotPath("search_edit.png")));
  // The box shows what was typed.
  EXPECT_EQ(driver.Find(u"editSearch")->GetText(), u"报告 report");
}

}  // namespace
