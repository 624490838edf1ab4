/*
 * Checks how a language index and its translation files are read, and how translated texts reach
 * windows. All but the last test work on XML files in a temporary folder, loaded either straight
 * into a LanguageList or through the LanguageManager singleton. The index names one translation
 * file per language, and items are then found by their numeric id. Applying texts needs three
 * things in place: registered windows, bindings from control names to translation ids, and a
 * current language id that matches an item.
 */
#include "common/LanguageManager.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/at_exit.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "common/ILanguageTrans.h"
#include "common/LanguageItem.h"
#include "common/LanguageList.h"

namespace {

using lang::LanguageItem;
using lang::LanguageList;
using lang::LanguageManager;

// Stands in for a real window and keeps the name and text of each call in order of arrival, so a
// test can compare both content and sequence.
class RecordingWindow : public lang::ILanguageTrans {
 public:
  void SetControlText(const base::string16& name, const base::string16& text) override {
    calls.emplace_back(name, text);
  }
  std::vector<std::pair<base::string16, base::string16>> calls;
};

class LanguageTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.CreateUniqueTempDir()); }
  void Write(const char* name, const std::string& text) {
    ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append(std::string_view(name)), text));
  }
  // Callbacks registered with the at-exit manager during a test run when this member is destroyed,
  // so a singleton that registers there does not carry state into the next test. It is declared
  // before dir_ and therefore outlives the temporary folder.
  base::ShadowingAtExitManager at_exit_;
  base::ScopedTempDir dir_;
};

// The first Item opens the list: Header stands before it and is skipped, while Other comes after
// it and counts despite its element name. The comment node does not count, and the empty Item
// does. That makes four languages, two of them sharing id 2052, and one id with blanks around it
// that must still read as 1033.
const char kIndex[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Languager>\n"
    "  <Header>not a language: before the first Item</Header>\n"
    "  <Item><Discription>Simplified Chinese</Discription>"
    "<Display>\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87</Display>"
    "<File>zh.xml</File><LangId>2052</LangId></Item>\n"
    "  <!-- a comment is not a language -->\n"
    "  <Other><Display>English</Display><File>en.xml</File><LangId> 1033 </LangId></Other>\n"
    "  <Item><Display>Twin</Display><File>missing.xml</File><LangId>2052</LangId></Item>\n"
    "  <Item/>\n"
    "</Languager>\n";

TEST_F(LanguageTest, IndexCountsEverySiblingAfterTheFirstItem) {
  Write("languager.xml", kIndex);
  LanguageList list(dir_.GetPath());
  ASSERT_TRUE(list.LoadIndex());
  struct Expected {
    const char16_t* discription;
    const char16_t* display;
    const char16_t* file;
    int32_t id;
  } expected[] = {
      {u"Simplified Chinese", u"\u7b80\u4f53\u4e2d\u6587", u"zh.xml", 2052},
      {u"", u"English", u"en.xml", 1033},
      {u"", u"Twin", u"missing.xml", 2052},
      {u"", u"", u"", 0},
  };
  // Must be an ASSERT, since the callback below indexes expected[i] once per item and a longer
  // list would read past the array.
  ASSERT_EQ(list.GetCount(), std::size(expected));
  size_t i = 0;
  list.ForEach([&](LanguageItem* item) {
    SCOPED_TRACE(i);
    EXPECT_EQ(item->GetDiscription(), expected[i].discription);
    EXPECT_EQ(item->GetDisplay(), expected[i].display);
    EXPECT_EQ(item->GetFile(), expected[i].file);
    EXPECT_EQ(item->GetLangId(), expected[i].id);
    ++i;
  });
  EXPECT_EQ(list.FindById(1033)->GetDisplay(), u"English");
  EXPECT_EQ(list.FindById(2052)->GetDisplay(), u"\u7b80\u4f53\u4e2d\u6587");  // the first twin
  EXPECT_EQ(list.FindById(7), nullptr);
  EXPECT_EQ(list.GetCurrent(), nullptr);  // current id -1
  list.SetCurrentLangId(2052);
  EXPECT_EQ(list.GetCurrent(), list.FindById(2052));
  // No item has id 9, so the lookup fails although an id has been set.
  list.SetCurrentLangId(9);
  EXPECT_EQ(list.GetCurrent(), nullptr);
}

TEST_F(LanguageTest, BrokenOrMissingIndexAddsNothing) {
  // The return value tells whether reading and parsing worked, not whether a language was found:
  // three of the cases succeed with an empty list. The unclosed document holds a complete Item,
  // yet nothing of it may be kept.
  struct Case {
    const char* content;  // null: no file
    bool result;
  } cases[] = {
      {nullptr, false},
      {"<Languager><Item><Display>x</Display></Item>", false},  // not closed
      {"", true},  // nothing to parse is no error
      {"<Other><Item><Display>x</Display></Item></Other>", true},  // no "Languager"
      {"<Languager><Lang><Display>x</Display></Lang></Languager>", true},  // no "Item"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "(none)");
    // DeleteFile also returns true when there is no such file, so the first round passes. Without
    // this step the null case would still find the file of an earlier round.
    ASSERT_TRUE(base::DeleteFile(dir_.GetPath().Append(std::string_view("languager.xml"))));
    if (c.content) Write("languager.xml", c.content);
    LanguageList list(dir_.GetPath());
    EXPECT_EQ(list.LoadIndex(), c.result);
    EXPECT_EQ(list.GetCount(), 0u);
  }
}

TEST_F(LanguageTest, TranslationFiles) {
  Write("languager.xml", kIndex);
  // Five elements but four distinct ids: the second btnOk is dropped, and the element without an
  // id is stored under the empty one. An entity such as &amp; arrives decoded.
  Write("zh.xml",
        "<Languager>\n"
        "  <Translation id=\"btnOk\">\xE7\xA1\xAE\xE5\xAE\x9A</Translation>\n"
        "  <Translation id=\"btnOk\">second text is ignored</Translation>\n"
        "  <Text id=\"any\">any element name counts</Text>\n"
        "  <Translation>no id</Translation>\n"
        "  <Translation id=\"amp\">a &amp; b</Translation>\n"
        "</Languager>\n");
  Write("en.xml", "<Languager><Translation id=\"x\">broken</Languager>");
  LanguageManager* manager = LanguageManager::GetInstance();
  manager->LoadFrom(dir_.GetPath());
  LanguageList* list = manager->GetLanguages();
  ASSERT_NE(list, nullptr);
  // The lookups by id below are used without a null check and rely on the complete index being
  // loaded.
  ASSERT_EQ(list->GetCount(), 4u);
  LanguageItem* zh = list->FindById(2052);
  struct Case {
    const char16_t* id;
    const char16_t* text;
  } cases[] = {
      {u"btnOk", u"\u786e\u5b9a"},
      {u"any", u"any element name counts"},
      {u"", u"no id"},
      {u"amp", u"a & b"},
      {u"unknown", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(zh->Translate(c.id), c.text);
  EXPECT_EQ(zh->GetTranslationCount(), 4u);
  EXPECT_EQ(list->FindById(1033)->GetTranslationCount(), 0u);  // not well-formed
  size_t total = 0;
  list->ForEach([&](LanguageItem* item) { total += item->GetTranslationCount(); });
  EXPECT_EQ(total, 4u);  // the missing file adds nothing either
}

// Bindings are listed out of name order, and one control is bound twice, to show which binding
// wins and in what order the calls arrive.
TEST_F(LanguageTest, ApplyGoesThroughBindingsOnly) {
  Write("languager.xml", kIndex);
  Write("zh.xml",
        "<Languager><Translation id=\"ok\">\xE7\xA1\xAE\xE5\xAE\x9A</Translation>"
        "<Translation id=\"cancel\">\xE5\x8F\x96\xE6\xB6\x88</Translation></Languager>");
  LanguageManager* manager = LanguageManager::GetInstance();
  manager->LoadFrom(dir_.GetPath());
  RecordingWindow bound, unbound, other;
  manager->AddWindow(&bound);
  // A null window is accepted and takes a place in the list, which is why the count further down
  // is 4. ApplyToAll has to step over it.
  manager->AddWindow(nullptr);
  manager->AddWindow(&unbound);
  manager->AddWindow(&other);
  EXPECT_TRUE(manager->BindControlText(&bound, u"btnOk", u"ok"));
  EXPECT_TRUE(manager->BindControlText(&bound, u"btnCancel", u"cancel"));
  // Binding a control that already has a binding still returns true, but btnOk keeps the id "ok".
  EXPECT_TRUE(manager->BindControlText(&bound, u"btnOk", u"cancel"));  // first stays
  EXPECT_TRUE(manager->BindControlText(&other, u"label", u"nothing"));

  manager->ApplyToAll();  // no current language yet
  EXPECT_TRUE(bound.calls.empty());

  manager->GetLanguages()->SetCurrentLangId(2052);  // two items share it: the first counts
  manager->ApplyToAll();
  using Calls = std::vector<std::pair<base::string16, base::string16>>;
  // The calls come in order of control name, btnCancel before btnOk, and not in the order of
  // binding.
  EXPECT_EQ(bound.calls, (Calls{{u"btnCancel", u"\u53d6\u6d88"}, {u"btnOk", u"\u786e\u5b9a"}}));
  EXPECT_TRUE(unbound.calls.empty());
  // No translation has the id "nothing", so the control is still called, with an empty text.
  EXPECT_EQ(other.calls, (Calls{{u"label", u""}}));

  bound.calls.clear();
  manager->ApplyToWindow(&unbound);
  manager->ApplyToWindow(&bound);
  // Applying to a single window sends both bound texts again, even though nothing has changed
  // since the last time.
  EXPECT_EQ(bound.calls.size(), 2u);
  EXPECT_TRUE(unbound.calls.empty());

  // Removal takes the first equal entry only; Clear forgets windows and languages.
  EXPECT_EQ(manager->GetWindowCount(), 4u);
  // The window is now listed twice, five entries in all. Two of the three removals find it and the
  // third does nothing, which leaves 3.
  manager->AddWindow(&bound);
  manager->RemoveWindow(&bound);
  manager->RemoveWindow(&bound);
  manager->RemoveWindow(&bound);
  EXPECT_EQ(manager->GetWindowCount(), 3u);
  manager->Clear();
  EXPECT_EQ(manager->GetWindowCount(), 0u);
  EXPECT_EQ(manager->GetLanguages(), nullptr);
  // After Clear these calls must return quietly without a language list. The size of 2 checked
  // below is left from before, so no new call has arrived.
  manager->ApplyToAll();
  manager->ApplyToWindow(&bound);
  manager->RemoveWindow(&bound);
  EXPECT_EQ(bound.calls.size(), 2u);
}

// Reads the real folder from the source tree instead of test data, so adding a language there or
// changing one of these two texts means changing this test as well.
TEST_F(LanguageTest, ShippedLanguageFolder) {
  LanguageManager* manager = LanguageManager::GetInstance();
  manager->LoadFrom(base::FilePath(TOLVANE_SOURCE_DIR "/vesterly/languager"));
  LanguageList* list = manager->GetLanguages();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 1u);
  LanguageItem* zh = list->FindById(2052);
  ASSERT_NE(zh, nullptr);
  EXPECT_EQ(zh->GetDisplay(), u"\u7b80\u4f53\u4e2d\u6587");
  EXPECT_EQ(zh->Translate(u"btnOk"), u"\u786e\u5b9a");
  EXPECT_EQ(zh->Translate(u"mainTitle"), u"\u6b63\u5728\u6062\u590d\u4e2d...");
}

}  // namespace
