/*
 * Checks how a table of file extensions is filled and queried. Small XML texts are encoded into a
 * container file in a temporary folder and loaded back, so the decoding and the parsing are
 * exercised together; some cases call the parser directly. Every expected lookup goes through one
 * helper that compares all the query methods with a single category number. The last test loads
 * the data file from the program directory instead of a crafted one.
 */
#include "model/FileExtensionManager.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "base/strings/utf_string_conversions.h"
#include "common/DatLibEncodeFileParam.h"
#include "common/DatLibFile.h"

namespace {

struct Lookup {
  const char16_t* ext;
  int category;
};

// Derives every expectation from the one category in the row. A row with kFileCategoryNone must be
// reported as "other" and shown as kFileCategoryOther, while GetCategory itself still returns
// kFileCategoryNone. For a row such as {u"jpg", 1}, exactly the predicate whose constant equals 1
// may be true, so an extension claimed by two categories fails here.
void ExpectLookups(const FileExtensionManager& table,
                   std::initializer_list<Lookup> lookups) {
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(base::UTF16ToUTF8(l.ext));
    EXPECT_EQ(l.category, table.GetCategory(l.ext));
    const bool other = l.category == kFileCategoryNone;
    EXPECT_EQ(other, table.IsOtherExtension(l.ext));
    EXPECT_EQ(other ? kFileCategoryOther : l.category,
              table.GetDisplayCategory(l.ext));
    EXPECT_EQ(l.category == kFileCategoryImage, table.IsImage(l.ext));
    EXPECT_EQ(l.category == kFileCategoryAudio, table.IsAudio(l.ext));
    EXPECT_EQ(l.category == kFileCategoryDocument, table.IsDocument(l.ext));
    EXPECT_EQ(l.category == kFileCategoryVideo, table.IsVideo(l.ext));
    EXPECT_EQ(l.category == kFileCategoryArchive, table.IsArchive(l.ext));
  }
}

class FileExtensionManagerTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.CreateUniqueTempDir()); }

  // Writes |xml| as a container file and loads it into a new table.
  bool LoadXml(const std::string& xml, FileExtensionManager* table,
               uint8_t key = 0x33) {
    const base::FilePath path =
        temp_.GetPath().Append(std::string_view("Extension.dat"));
    // The steps depend on each other: the parameters are built from the XML and key, they fill the
    // record, and only then can the record be written. A failed write is reported by the EXPECT,
    // apart from the load result that the caller judges.
    DatLibEncodeFileParam param(xml, 0, 0, 0, 0, key);
    DatLibWriteRecord record;
    param.BuildWriterParams(&record);
    EXPECT_TRUE(DatLibEncodeFile(path, record));
    return table->LoadFrom(path);
  }

  base::ScopedTempDir temp_;
};

TEST_F(FileExtensionManagerTest, CraftedTable) {
  const std::string xml =
      "<?xml version=\"1.0\"?>"
      "<Format>"
      "<Document><Ext>dup</Ext><Ext>txt</Ext></Document>"
      "<Image><Ext>jpg</Ext><Ext>png</Ext><Ext>dup</Ext><Ext>BMP</Ext>"
      "<Name>gif</Name></Image>"
      "<Image><Ext>tif</Ext></Image>"
      "<Video><Ext>mp4</Ext><Ext>dup</Ext></Video>"
      "<Audio><Ext>mp3</Ext></Audio>"
      "<Archiver><Ext>zip</Ext></Archiver>"
      "<Other><Ext>xyz</Ext></Other>"
      "</Format>";
  FileExtensionManager table;
  ASSERT_TRUE(LoadXml(xml, &table));
  // Eight distinct names: dup, txt, jpg, png, BMP, mp4, mp3 and zip. The three entries for dup
  // count once, and BMP counts although no lookup finds it.
  EXPECT_EQ(8u, table.size());
  ExpectLookups(table, {
      {u"jpg", 1}, {u"JPG", 1}, {u"Jpg", 1}, {u"png", 1},
      {u"mp3", 2}, {u"txt", 3}, {u"TXT", 3}, {u"mp4", 4}, {u"zip", 5},
      {u"dup", 1},  // first in the order Image, Video, Audio, Archiver, Document
      {u"BMP", -1}, {u"bmp", -1},  // stored in capitals: never found
      {u"tif", -1},                // only the first Image element counts
      {u"gif", -1}, {u"xyz", -1},  // elements that are not read
      {u"", -1}, {u".jpg", -1}, {u"jpgx", -1}, {u"jp", -1},
      {u"\u00c4", -1},
  });

  // Parsing again replaces the table; a failed parse leaves it empty.
  const char kOther[] = "<Format><Audio><Ext>jpg</Ext></Audio></Format>";
  // The length is passed explicitly, so sizeof - 1 leaves out the terminating NUL of the array.
  EXPECT_TRUE(table.ParseXml(kOther, sizeof(kOther) - 1));
  ExpectLookups(table, {{u"jpg", 2}, {u"mp3", -1}});
  EXPECT_FALSE(table.ParseXml("<Other/>", 8));
  EXPECT_EQ(0u, table.size());
}

TEST_F(FileExtensionManagerTest, UnusableFilesLeaveTheTableEmpty) {
  struct Case {
    const char* name;
    std::string xml;
    bool parsed;
    int jpg;
    int doc;
  };
  // The parse result and the content are judged separately: an empty Format element parses
  // successfully yet yields no entries, while a wrong root name or broken nesting fails and must
  // not leave jpg behind.
  const Case cases[] = {
      {"no document element",
       "<Format><Image><Ext>jpg</Ext></Image><Video><Ext>mp4</Ext></Video>"
       "</Format>",
       true, 1, -1},
      {"empty format", "<Format/>", true, -1, -1},
      {"no format", "<Formats><Image><Ext>jpg</Ext></Image></Formats>", false,
       -1, -1},
      {"not well-formed", "<Format><Image><Ext>jpg</Ext></Format>", false, -1,
       -1},
      {"not xml", "jpg doc", false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new table for each case, so entries from an earlier case can't satisfy a later one.
    FileExtensionManager table;
    EXPECT_EQ(c.parsed, LoadXml(c.xml, &table));
    EXPECT_EQ(c.jpg, table.GetCategory(u"jpg"));
    EXPECT_EQ(c.doc, table.GetCategory(u"doc"));
  }

  // Not a container, or no file at all.
  const base::FilePath plain = temp_.GetPath().Append(std::string_view("plain"));
  // The content is an XML text that parses when it comes in a container, so the failure must come
  // from the missing container format.
  ASSERT_TRUE(base::WriteFile(plain, std::string_view("<Format/>")));
  for (const base::FilePath& path :
       {plain, temp_.GetPath().Append(std::string_view("missing"))}) {
    FileExtensionManager table;
    EXPECT_FALSE(table.LoadFrom(path));
    EXPECT_FALSE(table.loaded());
    EXPECT_EQ(0u, table.size());
  }
}

TEST(FileExtensionTableFileTest, BuiltDataFile) {
  FileExtensionManager table;
  EXPECT_EQ(u"data/Extension.dat", table.GetFileName());
  ASSERT_TRUE(table.LoadFrom(base::FilePath(TOLVANE_PROGRAM_DIR)
                                 .Append(base::StringPiece16(table.GetFileName()))));
  ExpectLookups(table, {
      {u"jpg", 1}, {u"JPEG", 1}, {u"png", 1}, {u"gif", 1}, {u"bmp", 1},
      {u"mp3", 2}, {u"wav", 2}, {u"flac", 2},
      {u"doc", 3}, {u"docx", 3}, {u"PDF", 3}, {u"txt", 3}, {u"xlsx", 3},
      {u"mp4", 4}, {u"avi", 4}, {u"mkv", 4},
      {u"zip", 5}, {u"rar", 5}, {u"7z", 5},
      {u"exe", -1}, {u"dll", -1}, {u"", -1},
  });
}

}  // namespace
