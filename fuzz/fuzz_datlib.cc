// Container files: the header tests, the payload read and its text form,
// and the extension table read through a container.
#include <cstring>

#include "common/DatLibFile.h"
#include "fuzz/fuzz_support.h"
#include "model/FileExtensionManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::FilePath path = fuzz::WriteInput("input.dat", data, size);

  std::array<uint8_t, kDatLibHeaderSize> header{};
  const bool headerOk = DatLibCheckFile(path, &header);

  DatLibContent content;
  const bool decoded = DatLibDecodeFile(path, &content);
  // A payload is only read behind a header that passed.
  FUZZ_CHECK(!decoded || headerOk);
  if (decoded) {
    FUZZ_CHECK(content.payload() != nullptr);
    FUZZ_CHECK(size >= kDatLibHeaderSize);
    FUZZ_CHECK(content.length() <= size - kDatLibHeaderSize);
    FUZZ_CHECK(content.payload()[content.length()] == '\0');
    FUZZ_CHECK(std::memcmp(content.header().data(), data, kDatLibHeaderSize) == 0);
    // Written again and read back, the payload is the same.
    DatLibWriteRecord record;
    record.payload = content.payload();
    record.length = content.length();
    record.key = content.header()[48];
    const base::FilePath again = fuzz::WorkDir().Append(std::string_view("again.dat"));
    FUZZ_CHECK(DatLibEncodeFile(again, record));
    DatLibContent reread;
    FUZZ_CHECK(DatLibDecodeFile(again, &reread));
    FUZZ_CHECK(reread.length() == content.length());
    FUZZ_CHECK(std::memcmp(reread.payload(), content.payload(), content.length()) == 0);
  } else {
    FUZZ_CHECK(content.payload() == nullptr);
  }

  DatLibTextContent text;
  FUZZ_CHECK(DatLibDecodeFileText(path, &text) == decoded);
  if (!decoded) FUZZ_CHECK(text.text().empty());

  FileExtensionManager table;
  const bool loaded = table.LoadFrom(path);
  FUZZ_CHECK(!loaded || decoded);
  if (!loaded) FUZZ_CHECK(table.size() == 0);
  for (const char16_t* ext : {u"jpg", u"JPG", u"", u"doc", u"x"}) {
    const int category = table.GetCategory(ext);
    FUZZ_CHECK(category == -1 || (category >= 1 && category <= 5));
  }
  return 0;
}
