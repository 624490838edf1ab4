// XML lists: the language index and a language's translation file, and the
// extension table's XML.
#include "common/LanguageItem.h"
#include "common/LanguageList.h"
#include "fuzz/fuzz_support.h"
#include "model/FileExtensionManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The same text serves as the index and as the translation file that an
  // item names (the index's own name, so every item reads it back).
  fuzz::WriteInput("languager.xml", data, size);
  lang::LanguageList list(fuzz::WorkDir());
  const bool indexed = list.LoadIndex();
  FUZZ_CHECK(indexed || list.GetCount() == 0);
  size_t visited = 0;
  list.ForEach([&](lang::LanguageItem* item) {
    ++visited;
    FUZZ_CHECK(item != nullptr);
    if (visited <= 4) {
      if (!item->GetFile().empty()) item->SetFile(u"languager.xml");
      list.LoadLanguageFile(item);
      item->Translate(u"1");
    }
    FUZZ_CHECK(list.FindById(item->GetLangId()) != nullptr);
  });
  FUZZ_CHECK(visited == list.GetCount());

  FileExtensionManager table;
  const bool parsed = table.ParseXml(reinterpret_cast<const char*>(data), size);
  if (!parsed) FUZZ_CHECK(table.size() == 0);
  for (const auto* ext : {u"jpg", u"PNG", u"mp3"}) {
    const int category = table.GetCategory(ext);
    FUZZ_CHECK(category == -1 || (category >= 1 && category <= 5));
    FUZZ_CHECK(table.IsOtherExtension(ext) == (category == -1));
  }
  return 0;
}
