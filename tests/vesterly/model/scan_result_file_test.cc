/*
 * Checks the export of a scan's file records to a result file and their import back, field by
 * field and content by content. A test puts records into the shared store and their contents,
 * encrypted, into the run's cache file, writes the result file, then imports it and compares.
 * Other tests build a container around hand-written XML, or alter the exported text or the cache
 * bytes, to see what the import refuses and which reason it gives. The profile, key, cache and
 * store are process-wide singletons, so the fixture makes them anew under a temporary home before
 * each test and ends them after it. Some tests also run the scanprobe tool as a separate process
 * and judge its exit code, output and restored files.
 */
#include "model/ScanResultFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/at_exit.h"
#include "base/base_paths.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "base/path_service.h"
#include "base/strings/utf_string_conversions.h"
#include "base/time/time.h"
#include "common/byte_buffer.h"
#include "common/DatLibContent.h"
#include "common/DatLibEncodeFileParam.h"
#include "common/DatLibFile.h"
#include "model/ContentCipher.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileCumstomUtil.h"
#include "model/RestoreFileUtil.h"
#include "model/ScanCacheContent.h"
#include "model/ScanResultReader.h"
#include "model/ScanResultStore.h"
#include "Profile/ProfileService.h"
#include "tests/support/address_limit.h"
#include "tests/support/result_file_text.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/text_count.h"

namespace {

// One file as the import callback handed it over. The file is owned here, because the import
// passes it as a raw pointer that the receiver must delete; the volume is only pointed at, and
// several files of one volume share the same pointer.
struct Imported {
  PartitionerInfo* volume;
  std::unique_ptr<RecoverFileInfo> file;
};

// Reads four header bytes at offset |at| in the machine's byte order. The copy avoids an unaligned
// read; nothing checks the offset, so |at| + 4 must lie within the header.
uint32_t HeaderWord(const DatLibContent& content, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, content.header().data() + at, 4);
  return value;
}

// A user of its own (XDG folders), with this run's key and scan cache.
class ScanResultFileTest : public testing::Test {
 protected:
  // The order matters: folders first, then the exit manager, the profile, the key and last the
  // cache. The contents the tests store are encrypted, so a missing key ends the setup here and
  // not in some later comparison.
  void SetUp() override {
    // Cleared before HOME is set below; the other way round the new HOME would be cleared too.
    // With the XDG variables gone, the folders follow from HOME alone.
    environment_ = std::make_unique<test_support::ScopedUnsetEnvironment>(
        std::vector<std::string>{"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME",
                                 "PKEXEC_UID", "SUDO_UID"});
    ASSERT_TRUE(home_.CreateUniqueTempDir());
    setenv("HOME", home_.GetPath().value().c_str(), 1);
    // While this stands, base::DIR_EXE names the temporary home. Tests that need the real folder
    // of the test binary therefore read /proc/self/exe.
    exe_ = std::make_unique<base::ScopedPathOverride>(base::DIR_EXE, home_.GetPath());
    // Singletons that register with the exit manager from here on belong to this one and end with
    // it, so it must be in place before the first GetInstance() below. Without it, state such as
    // the store's files would pass from one test to the next.
    atExit_ = std::make_unique<base::ShadowingAtExitManager>();
    ProfileService* profile = ProfileService::GetInstance();
    profile->Init();
    ASSERT_FALSE(profile->GetCacheFolder().empty());
    ContentCipher::Get()->LoadOrCreateKeyFile(profile->GetUserFolder());
    ASSERT_TRUE(ContentCipher::Get()->HasKey());
    ASSERT_TRUE(RestoreFileUtil::GetInstance()->Init());
  }
  // Undoes the setup backwards: the singletons end first, while their folders, the HOME variable
  // and the records in files_ still exist. The temporary home goes later, with the fixture's
  // members.
  void TearDown() override {
    atExit_.reset();
    exe_.reset();
    environment_.reset();
  }

  base::FilePath Path(const char* name) const {
    return home_.GetPath().Append(std::string_view(name));
  }

  // Makes a volume named like "D:" with the root path "D:\". The vector holds pointers, so a
  // returned volume stays where it is when more are added.
  static PartitionerInfo* Volume(const char16_t* name) {
    volumes_.push_back(std::make_unique<PartitionerInfo>());
    volumes_.back()->SetName(name);
    volumes_.back()->SetRootPath(std::u16string(name) + u"\\");
    return volumes_.back().get();
  }

  // Adds a file at the root of |volume| to the shared store. The store keeps the pointer and not a
  // copy: tests fill in more fields after this call, and the export shows them.
  RecoverFileInfo* File(PartitionerInfo* volume, const char16_t* name) {
    files_.push_back(std::make_unique<RecoverFileInfo>());
    RecoverFileInfo* file = files_.back().get();
    file->fileName = name;
    file->fileFullPath = volume->GetRootPath();
    ScanResultStore::GetInstance()->AddFile(volume, file);
    return file;
  }

  // Stores |text| encrypted in |cache| and points |file| at it.
  static void Store(FileRecoverUtilBase* cache, RecoverFileInfo* file, const std::string& text) {
    size_t at = 0;
    // The callback feeds the text piece by piece, as much as the buffer takes. For 10 bytes and a
    // larger buffer the first call gives 10 and any later one 0. The path and name are handed over
    // with the content, and a record whose path differs later can't read it, so a test that reads
    // back sets both before calling Store.
    const StoredContent stored =
        AppendEncryptedContent(cache, [&](uint8_t* buffer, uint32_t capacity) -> int64_t {
          const size_t n = std::min<size_t>(capacity, text.size() - at);
          std::memcpy(buffer, text.data() + at, n);
          at += n;
          return static_cast<int64_t>(n);
        },
        {file->fileFullPath, file->fileName});
    // A fatal assertion in a helper leaves the helper only: the test goes on with a file that has
    // no content and is still marked as failed.
    ASSERT_NE(FileRecoverUtilBase::kInvalidIndex, stored.fileIndex);
    file->fileIndex = stored.fileIndex;
    file->zipedDataSize = stored.zipedDataSize;
    // The stored length is the text's own length: "jpeg bytes" gives 10 for both sizes.
    file->dataSize = stored.zipedDataSize;
    file->recordId = stored.recordId;
  }

  // The scan identity of |cache| as a result file keeps it.
  static std::string ScanIdOf(const FileRecoverUtilBase& cache) {
    // A failed lookup marks the test as failed but still returns a text, since a fatal assertion
    // can't be used in a function that returns a value.
    FileRecoverUtilBase::ScanId id;
    EXPECT_TRUE(cache.GetScanId(&id));
    return ScanIdText(id);
  }

  static std::string Content(const RecoverFileInfo& file) {
    ByteBuffer data;
    if (!file.GetData(&data))
      return "<none>";
    return std::string(reinterpret_cast<const char*>(data.Data()), data.Size());
  }

  // The XML inside a container, taken by its length and not up to a zero byte. "<unreadable>"
  // marks a file that doesn't decode, so that a comparison fails with a clear text.
  static std::string Payload(const base::FilePath& path) {
    DatLibContent content;
    if (!DatLibDecodeFile(path, &content) || !content.payload())
      return "<unreadable>";
    return std::string(content.payload(), content.length());
  }

  // Wraps any XML in a valid container, so a test can feed the import documents that the export
  // wouldn't write. Words B and C are 1, as the export sets them. The record only points at the
  // bytes of |xml|, which must live until the encoding is done.
  static void WriteContainer(const base::FilePath& path, const std::string& xml) {
    DatLibWriteRecord record;
    record.wordB = 1;
    record.wordC = 1;
    record.payload = xml.data();
    record.length = static_cast<uint32_t>(xml.size());
    record.key = 0x21;
    ASSERT_TRUE(DatLibEncodeFile(path, record));
  }

  static std::string Xml(const std::string& records) {
    return "<?xml version='1.0' encoding='utf-8' ?>\n" + records;
  }

  // Adds to |out| without clearing it, so several imports can be gathered in one list. Each raw
  // pointer goes straight into a unique_ptr, which settles its ownership. |report| may be left
  // null.
  static bool Import(const base::FilePath& path, std::vector<Imported>* out,
                     ImportedData* report = nullptr) {
    return ReadScanResultFile(
        path,
        [out](PartitionerInfo* volume, RecoverFileInfo* file) {
          out->push_back({volume, std::unique_ptr<RecoverFileInfo>(file)});
        },
        report);
  }

  std::unique_ptr<test_support::ScopedUnsetEnvironment> environment_;
  base::ScopedTempDir home_;
  std::unique_ptr<base::ScopedPathOverride> exe_;
  std::unique_ptr<base::ShadowingAtExitManager> atExit_;
  // Owns the records that File() makes; the store holds plain pointers to them. They are freed
  // with the fixture, after TearDown has ended the singletons.
  std::vector<std::unique_ptr<RecoverFileInfo>> files_;
  // Static, so volumes outlive the test that made them and are freed only when the program ends.
  static std::vector<std::unique_ptr<PartitionerInfo>> volumes_;
};

std::vector<std::unique_ptr<PartitionerInfo>> ScanResultFileTest::volumes_;

// Compares the whole document as text, so a change in the order of elements, the indentation, the
// escaping or the form of an empty element shows up. One record has its fields set to edge values,
// the other is left nearly at its defaults.
TEST_F(ScanResultFileTest, ExportLaysOutTheContainerAndTheXml) {
  PartitionerInfo* d = Volume(u"D:");
  RecoverFileInfo* photo = File(d, u"照片 <1> & \"2\".jpg");
  Store(RestoreFileUtil::GetInstance(), photo, "jpeg bytes");
  // Changed after the content was stored, which would make the content unreadable for this record.
  // That does no harm here, as the test looks only at the written text.
  photo->fileFullPath = u"D:\\相册\\";
  photo->fileExt = u"jpg";
  // Times are written divided by ten with the rest dropped: this one becomes 13200000000000000 and
  // loses the 7, and 10 becomes 1. Zero stays 0. The largest value isn't divided but written as
  // 9223372036854775807, the largest signed 64-bit number.
  photo->creationTime = 132000000000000007ull;
  photo->changeTime = 0;
  photo->lastWriteTime = std::numeric_limits<uint64_t>::max();
  photo->lastAccessTime = 10;
  photo->allocatedSize = 4096;
  photo->fileAttributes = 0x20;
  // Only the low 32 bits are written: 0x100000007 becomes 7.
  photo->curDirectoryFileReferenceNumber = 0x100000007ll;
  RecoverFileInfo* lost = File(d, u"lost");
  // Written as a signed 32-bit number: 0x80000001 is 2147483649, and less 4294967296 that gives
  // -2147483647.
  lost->zipedDataSize = 0x80000001ll;

  const base::FilePath path = Path("result.KZT");
  // The export stamps the file with the current time, which can't be known beforehand. The clock
  // is read on both sides of the call, and the stamp must lie between the two readings.
  const int64_t before = base::Time::Now().ToInternalValue();
  ASSERT_TRUE(WriteScanResultFile(path));
  const int64_t after = base::Time::Now().ToInternalValue();

  DatLibContent content;
  ASSERT_TRUE(DatLibDecodeFile(path, &content));
  // Writer words A to F: 0, 1, 1, 0, 0, 0.
  EXPECT_EQ(0u, HeaderWord(content, 20));
  EXPECT_EQ(1u, HeaderWord(content, 8));
  EXPECT_EQ(1u, HeaderWord(content, 12));
  EXPECT_EQ(0u, HeaderWord(content, 16));
  EXPECT_EQ(0u, HeaderWord(content, 28));
  EXPECT_EQ(0u, HeaderWord(content, 32));

  std::string text(content.payload(), content.length());
  const std::string timeKey = "CreateTime=\"";
  const size_t timeAt = text.find(timeKey);
  ASSERT_NE(std::string::npos, timeAt);
  const size_t timeEnd = text.find('"', timeAt + timeKey.size());
  const int64_t created = std::stoll(text.substr(timeAt + timeKey.size()));
  EXPECT_LE(before, created);
  EXPECT_GE(after, created);
  // With the one changing value replaced by "T", the rest can be compared exactly.
  text.replace(timeAt + timeKey.size(), timeEnd - timeAt - timeKey.size(), "T");

  const std::string cache = base::UTF16ToUTF8(RestoreFileUtil::GetInstance()->GetFileName());
  // The cache name and scan identity differ from run to run and are taken from the live cache. The
  // first content has index 28 because it follows the cache's 28-byte header directly. The second
  // record shows how missing values are written: -1 for the index and the folder number, 0 for the
  // sizes, times and record identity.
  const std::string expected =
      "<?xml version='1.0' encoding='utf-8' ?>\n"
      "<Record RecordCount=\"2\" CreateTime=\"T\" DiskPart=\"D:\" RecoverDataFile=\"" +
      cache + "\" ScanId=\"" + ScanIdOf(*RestoreFileUtil::GetInstance()) +
      "\">\n"
      "\t<RecordItem>\n"
      "\t\t<fileIndex>28</fileIndex>\n"
      "\t\t<creationTime>13200000000000000</creationTime>\n"
      "\t\t<changeTime>0</changeTime>\n"
      "\t\t<lastWriteTime>9223372036854775807</lastWriteTime>\n"
      "\t\t<lastAccessTime>1</lastAccessTime>\n"
      "\t\t<allocatedSize>4096</allocatedSize>\n"
      "\t\t<dataSize>10</dataSize>\n"
      "\t\t<fileAttributes>32</fileAttributes>\n"
      "\t\t<fileName>照片 &lt;1&gt; &amp; &quot;2&quot;.jpg</fileName>\n"
      "\t\t<fileFullPath>D:\\相册\\</fileFullPath>\n"
      "\t\t<fileExt>jpg</fileExt>\n"
      "\t\t<zipedDataSize>10</zipedDataSize>\n"
      "\t\t<curDirectoryFileReferenceNumber>7</curDirectoryFileReferenceNumber>\n"
      "\t\t<recordId>" + std::to_string(photo->recordId) + "</recordId>\n"
      "\t</RecordItem>\n"
      "\t<RecordItem>\n"
      "\t\t<fileIndex>-1</fileIndex>\n"
      "\t\t<creationTime>0</creationTime>\n"
      "\t\t<changeTime>0</changeTime>\n"
      "\t\t<lastWriteTime>0</lastWriteTime>\n"
      "\t\t<lastAccessTime>0</lastAccessTime>\n"
      "\t\t<allocatedSize>0</allocatedSize>\n"
      "\t\t<dataSize>0</dataSize>\n"
      "\t\t<fileAttributes>0</fileAttributes>\n"
      "\t\t<fileName>lost</fileName>\n"
      "\t\t<fileFullPath>D:\\</fileFullPath>\n"
      "\t\t<fileExt/>\n"
      "\t\t<zipedDataSize>-2147483647</zipedDataSize>\n"
      "\t\t<curDirectoryFileReferenceNumber>-1</curDirectoryFileReferenceNumber>\n"
      "\t\t<recordId>0</recordId>\n"
      "\t</RecordItem>\n"
      "</Record>\n"
      "\n";  // the printer ends the document with a line of its own
  EXPECT_EQ(expected, text);
}

// Without a volume there is no Record element at all, only the declaration and the printer's
// closing line break. Such a file still imports with success and lists nothing, so an empty list
// isn't by itself a failure.
TEST_F(ScanResultFileTest, EmptyStoreWritesTheDeclarationAlone) {
  const base::FilePath path = Path("empty.KZT");
  ASSERT_TRUE(WriteScanResultFile(path));
  EXPECT_EQ("<?xml version='1.0' encoding='utf-8' ?>\n\n", Payload(path));
  std::vector<Imported> got;
  EXPECT_TRUE(Import(path, &got));
  EXPECT_TRUE(got.empty());
  // The folder that holds the file must exist.
  EXPECT_FALSE(WriteScanResultFile(Path("missing/empty.KZT")));
}

// Four records on two volumes go out and three come back. Two have real contents in the cache, one
// claims a place the cache doesn't reach, and one has no name.
TEST_F(ScanResultFileTest, RoundTripKeepsEveryFieldAndTheContents) {
  PartitionerInfo* e = Volume(u"E:");
  PartitionerInfo* f = Volume(u"F:");
  RecoverFileInfo* a = File(e, u"a.txt");
  Store(RestoreFileUtil::GetInstance(), a, "content of a");
  a->fileExt = u"txt";
  a->creationTime = 132000000000000007ull;
  a->changeTime = 5;
  a->lastWriteTime = std::numeric_limits<uint64_t>::max();
  // A multiple of ten, so it comes back unchanged, while the 5 above comes back as 0.
  a->lastAccessTime = 99990;
  a->allocatedSize = 8192;
  a->fileAttributes = 0xFFFFFFFFu;
  a->curDirectoryFileReferenceNumber = 41;
  RecoverFileInfo* b = File(f, u"文档.doc");
  Store(RestoreFileUtil::GetInstance(), b, "content of b, a little longer");
  // Offsets and stored lengths beyond 31 bits are kept whole.
  RecoverFileInfo* big = File(f, u"big.iso");
  // 5 * 4294967296 + 28 = 21474836508, far past the end of the small cache file. Cut to 32 bits it
  // would become 28, the place of the first content.
  big->fileIndex = (int64_t{5} << 32) + 28;
  big->zipedDataSize = 0xFFFFFFF0ll;
  big->dataSize = 0xFFFFFFF0ll;
  File(f, u"");  // a record without a name: written, not read back

  const base::FilePath path = Path("trip.KZT");
  ASSERT_TRUE(WriteScanResultFile(path));
  // The record without a name does reach the file, so its absence from the import below is the
  // reader's doing.
  EXPECT_NE(std::string::npos, Payload(path).find("<fileName/>"));
  std::vector<Imported> got;
  ASSERT_TRUE(Import(path, &got));
  ASSERT_EQ(3u, got.size());
  const std::vector<const RecoverFileInfo*> originals = {a, b, big};
  // Pairs the originals with the imported files by name, so the test doesn't depend on the order
  // in which volumes and files come back. The three names differ, and the size check below shows
  // that each was found.
  std::map<const RecoverFileInfo*, const Imported*> match;
  for (const Imported& i : got) {
    for (const RecoverFileInfo* in : originals) {
      if (in->fileName == i.file->fileName)
        match[in] = &i;
    }
  }
  ASSERT_EQ(3u, match.size());
  EXPECT_EQ(u"E:", match[a]->volume->GetName());
  // The file keeps only the volume's name, so an imported volume has "E:" as its root path, where
  // the original had "E:\".
  EXPECT_EQ(u"E:", match[a]->volume->GetRootPath());
  EXPECT_EQ(u"F:", match[b]->volume->GetName());
  // One volume per volume of the store.
  EXPECT_EQ(match[b]->volume, match[big]->volume);
  EXPECT_NE(match[a]->volume, match[b]->volume);

  for (const RecoverFileInfo* original : originals) {
    SCOPED_TRACE(base::UTF16ToUTF8(original->fileName));
    const RecoverFileInfo& in = *original;
    const RecoverFileInfo& out = *match[original]->file;
    EXPECT_EQ(1, out.dataSource);
    EXPECT_EQ(match[original]->volume->GetRootPath(), out.partitionName);
    for (auto [was, is] : {std::pair{in.creationTime, out.creationTime},
                           std::pair{in.changeTime, out.changeTime},
                           std::pair{in.lastWriteTime, out.lastWriteTime},
                           std::pair{in.lastAccessTime, out.lastAccessTime}}) {
      // The expected loss of one division and one multiplication by ten: 132000000000000007 comes
      // back as 132000000000000000. The largest value is the exception and comes back whole.
      EXPECT_EQ(was == std::numeric_limits<uint64_t>::max() ? was : was - was % 10, is);
    }
    EXPECT_EQ(in.allocatedSize, out.allocatedSize);
    EXPECT_EQ(in.dataSize, out.dataSize);
    EXPECT_EQ(in.fileAttributes, out.fileAttributes);
    EXPECT_EQ(in.fileName, out.fileName);
    EXPECT_EQ(in.fileFullPath, out.fileFullPath);
    EXPECT_EQ(in.fileExt, out.fileExt);
    EXPECT_EQ(in.curDirectoryFileReferenceNumber, out.curDirectoryFileReferenceNumber);
    // Checked apart from the others: the import resets the index of a content it can't find, so
    // the claimed place no longer shows in the imported record.
    if (original == big) {
      // Its content is not in the data file: listed without one.
      EXPECT_EQ(RecoverFileInfo::kNoFileIndex, out.fileIndex);
      EXPECT_NE(ContentError::kNone, out.contentError);
      continue;
    }
    EXPECT_EQ(in.zipedDataSize, out.zipedDataSize);
    EXPECT_EQ(in.fileIndex, out.fileIndex);
    EXPECT_EQ(in.recordId, out.recordId);
    EXPECT_EQ(ContentError::kNone, out.contentError);
  }
  // As the file keeps them, big's place and length are whole.
  std::vector<ScanResultRecord> records;
  // Reads the records straight from the XML, without the search for contents that an import makes.
  // Only here are the numbers still as the file gives them.
  const std::string payload = Payload(path);
  ASSERT_TRUE(ReadScanResultRecords(payload.data(), payload.size(), &records));
  bool seenBig = false;
  for (const ScanResultRecord& record : records) {
    for (const auto& file : record.files) {
      if (file->fileName != u"big.iso")
        continue;
      seenBig = true;
      EXPECT_EQ(big->fileIndex, file->fileIndex);
      EXPECT_EQ(big->zipedDataSize, file->zipedDataSize);
    }
  }
  EXPECT_TRUE(seenBig);
  // The imported records read their contents from the run's cache file.
  EXPECT_EQ("content of a", Content(*match[a]->file));
  EXPECT_EQ("content of b, a little longer", Content(*match[b]->file));
}

// Feeds one altered field at a time to the reader. A number outside its range must leave the field
// at its default, without failing the record or the document.
TEST_F(ScanResultFileTest, EveryNumberIsRangeChecked) {
  struct Case {
    // |expect| is a whole record, so a row states only the field that should differ from the
    // defaults; a plain RecoverFileInfo() means that the value is refused.
    const char* what;
    std::string fields;
    RecoverFileInfo expect;
  };
  // Builds an expected record by applying one change to a default one, which keeps each row of the
  // table to a line or two.
  auto with = [](auto change) {
    RecoverFileInfo file;
    change(file);
    return file;
  };
  // The limits come from what a field can hold. An index below 28 would point into the cache's
  // header. A time is multiplied by ten: 1844674407370955161 gives 18446744073709551610, which
  // fits in 64 bits, and one more gives ...620, which doesn't. A stored length of -2 is read as
  // 4294967294, its unsigned 32-bit form. For the folder number, -1 and 4294967295 are the same 32
  // bits and mean none. Trailing text is tolerated after an index (100abc is 100) but not in a
  // record identity.
  const Case cases[] = {
      {"old 32-bit index", "<fileIndex>2147483647</fileIndex>",
       with([](RecoverFileInfo& f) { f.fileIndex = 2147483647; })},
      {"64-bit index", "<fileIndex>9223372036854775807</fileIndex>",
       with([](RecoverFileInfo& f) { f.fileIndex = std::numeric_limits<int64_t>::max(); })},
      {"index in the header", "<fileIndex>27</fileIndex>", RecoverFileInfo()},
      {"negative index", "<fileIndex>-5</fileIndex>", RecoverFileInfo()},
      {"index beyond 64 bits", "<fileIndex>9223372036854775808</fileIndex>", RecoverFileInfo()},
      {"index text", "<fileIndex>abc</fileIndex>", RecoverFileInfo()},
      {"digits then text", "<fileIndex>100abc</fileIndex>",
       with([](RecoverFileInfo& f) { f.fileIndex = 100; })},
      {"time beyond FILETIME", "<creationTime>1844674407370955162</creationTime>",
       RecoverFileInfo()},
      {"largest time", "<creationTime>1844674407370955161</creationTime>",
       with([](RecoverFileInfo& f) { f.creationTime = 18446744073709551610ull; })},
      {"negative time", "<changeTime>-10</changeTime>", RecoverFileInfo()},
      {"negative size", "<dataSize>-1</dataSize><allocatedSize>-7</allocatedSize>",
       RecoverFileInfo()},
      {"attributes", "<fileAttributes>4294967295</fileAttributes>",
       with([](RecoverFileInfo& f) { f.fileAttributes = 0xFFFFFFFFu; })},
      {"attributes beyond 32 bits", "<fileAttributes>4294967296</fileAttributes>",
       RecoverFileInfo()},
      {"stored length with the top bit", "<zipedDataSize>-2</zipedDataSize>",
       with([](RecoverFileInfo& f) { f.zipedDataSize = 0xFFFFFFFEll; })},
      {"stored length beyond 32 bits", "<zipedDataSize>4294967296</zipedDataSize>",
       RecoverFileInfo()},
      {"folder number with the top bit", "<curDirectoryFileReferenceNumber>-2147483648"
                                         "</curDirectoryFileReferenceNumber>",
       with([](RecoverFileInfo& f) { f.curDirectoryFileReferenceNumber = 0x80000000ll; })},
      {"no folder number", "<curDirectoryFileReferenceNumber>-1</curDirectoryFileReferenceNumber>",
       RecoverFileInfo()},
      {"no folder number, unsigned",
       "<curDirectoryFileReferenceNumber>4294967295</curDirectoryFileReferenceNumber>",
       RecoverFileInfo()},
      {"largest folder number",
       "<curDirectoryFileReferenceNumber>4294967294</curDirectoryFileReferenceNumber>",
       with([](RecoverFileInfo& f) { f.curDirectoryFileReferenceNumber = 0xFFFFFFFEll; })},
      {"folder number beyond 32 bits",
       "<curDirectoryFileReferenceNumber>-2147483649</curDirectoryFileReferenceNumber>",
       RecoverFileInfo()},
      {"names are exact", "<FileIndex>100</FileIndex><fileindex>100</fileindex>",
       RecoverFileInfo()},
      {"record identity", "<recordId>18446744073709551615</recordId>",
       with([](RecoverFileInfo& f) { f.recordId = std::numeric_limits<uint64_t>::max(); })},
      {"record identity beyond 64 bits", "<recordId>18446744073709551616</recordId>",
       RecoverFileInfo()},
      {"negative record identity", "<recordId>-1</recordId>", RecoverFileInfo()},
      {"record identity with text", "<recordId>12x</recordId>", RecoverFileInfo()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // As read from the file, before the import looks for the contents.
    const std::string xml = Xml("<Record RecordCount=\"1\" RecoverDataFile=\"rkdata1.dat\">"
                                "<RecordItem><fileName>n</fileName>" +
                                c.fields + "</RecordItem></Record>");
    std::vector<ScanResultRecord> records;
    ASSERT_TRUE(ReadScanResultRecords(xml.data(), xml.size(), &records));
    ASSERT_EQ(1u, records.size());
    ASSERT_EQ(1u, records[0].files.size());
    const RecoverFileInfo& out = *records[0].files[0];
    // The other fields are compared too, so a value that lands in the wrong field is caught as
    // well as one that is read wrongly.
    EXPECT_EQ(c.expect.fileIndex, out.fileIndex);
    EXPECT_EQ(c.expect.creationTime, out.creationTime);
    EXPECT_EQ(c.expect.changeTime, out.changeTime);
    EXPECT_EQ(c.expect.dataSize, out.dataSize);
    EXPECT_EQ(c.expect.allocatedSize, out.allocatedSize);
    EXPECT_EQ(c.expect.fileAttributes, out.fileAttributes);
    EXPECT_EQ(c.expect.zipedDataSize, out.zipedDataSize);
    EXPECT_EQ(c.expect.curDirectoryFileReferenceNumber, out.curDirectoryFileReferenceNumber);
    EXPECT_EQ(c.expect.recordId, out.recordId);
  }
}

// The name of the data file comes from the result file, so it must not lead outside the cache
// folder. It counts only in the exact form the program gives its own cache files.
TEST_F(ScanResultFileTest, OnlyTheProgramsOwnCacheNamesAreUsed) {
  // Only the first two are accepted. The rest differ by a path part, a leading zero, a plus sign,
  // capitals, a minus zero, a number one above the largest 32-bit int, a missing number or an
  // added ending.
  const char* const names[] = {
      "rkdata5.dat",  "rkdata-5.dat",        "../rkdata5.dat", "/tmp/rkdata5.dat",
      "sub/rkdata5.dat", "rkdata5.dat/..",   "..",             "rkdata05.dat",
      "rkdata+5.dat", "RKDATA5.DAT",         "rkdata-0.dat",   "rkdata2147483648.dat",
      "rkdata.dat",   "rkdata5.dat.bak",     "other.dat",      "",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // For a usable name the reason is the missing identity, as the XML has neither a ScanId nor a
    // recordId. For a refused name it is the missing data file. This tells the two apart although
    // no content is found either way.
    const bool usable = std::string(name) == "rkdata5.dat" || std::string(name) == "rkdata-5.dat";
    const base::FilePath path = Path("names.KZT");
    WriteContainer(path, Xml(std::string("<Record RecordCount=\"1\" RecoverDataFile=\"") + name +
                             "\"><RecordItem><fileIndex>28</fileIndex>"
                             "<fileName>x</fileName></RecordItem></Record>"));
    std::vector<Imported> got;
    ASSERT_TRUE(Import(path, &got));
    ASSERT_EQ(1u, got.size());
    const RecoverFileInfo& file = *got[0].file;
    // Without identities (no data file, or an older result file) the
    // content is not looked for; either way the file has none.
    EXPECT_EQ(RecoverFileInfo::kNoFileIndex, file.fileIndex);
    EXPECT_EQ(usable ? ContentError::kNoIdentity : ContentError::kNoDataFile, file.contentError);
    const FileRecoverUtilBase* data = file.GetDataFile();
    // Even a refused name leaves the file with a data file object, whose name is then empty;
    // callers can ask it without a null check.
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(usable ? base::UTF8ToUTF16(name) : u"", data->GetName());
    if (usable) {
      EXPECT_EQ(ProfileService::GetInstance()->GetCacheFolder().Append(std::string_view(name)),
                data->GetFilePath());
    }
  }
}

// Two result files that name different caches are imported one after the other. The files of the
// first must go on reading from their own cache after the second import.
TEST_F(ScanResultFileTest, EveryImportKeepsItsOwnCacheFile) {
  // Two earlier runs' cache files in the cache folder.
  const base::FilePath folder = ProfileService::GetInstance()->GetCacheFolder();
  FileRecoverUtilBase first, second;
  first.SetFilePath(folder, u"rkdata11.dat");
  second.SetFilePath(folder, u"rkdata-22.dat");
  RecoverFileInfo one, two;
  // The name serves twice, for the result file and for the record inside it. The XML below must
  // repeat it exactly, and leaves the folder empty as it is here, because the content was stored
  // with both.
  one.fileName = u"one.KZT";
  two.fileName = u"two.KZT";
  Store(&first, &one, "from the first run");
  Store(&second, &two, "the second run's file");
  for (const auto& [name, file] : {std::pair{"one.KZT", &one}, std::pair{"two.KZT", &two}}) {
    const std::string cache = file == &one ? "rkdata11.dat" : "rkdata-22.dat";
    // Both records name the volume "G:", so the later steps also show that two imports with the
    // same volume name aren't merged.
    WriteContainer(Path(name),
                   Xml("<Record RecordCount=\"1\" DiskPart=\"G:\" RecoverDataFile=\"" + cache +
                       "\" ScanId=\"" + ScanIdOf(file == &one ? first : second) +
                       "\"><RecordItem><recordId>" + std::to_string(file->recordId) +
                       "</recordId><fileIndex>" + std::to_string(file->fileIndex) +
                       "</fileIndex><dataSize>" + std::to_string(file->dataSize) +
                       "</dataSize><zipedDataSize>" + std::to_string(file->zipedDataSize) +
                       "</zipedDataSize><fileName>" + name +
                       "</fileName></RecordItem></Record>"));
  }
  std::vector<Imported> got;
  ASSERT_TRUE(Import(Path("one.KZT"), &got));
  ASSERT_TRUE(Import(Path("two.KZT"), &got));
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ("from the first run", Content(*got[0].file));
  EXPECT_EQ("the second run's file", Content(*got[1].file));
  // A record with only the data source set reads from the last import's file.
  RecoverFileInfo plain = two;
  // This copy was never imported, so it has no cache of its own. With the data source set to 1 it
  // falls back on the shared RestoreFileCumstomUtil, which follows the latest import. The read
  // succeeds only because two.KZT was imported last.
  plain.dataSource = 1;
  EXPECT_EQ("the second run's file", Content(plain));
  EXPECT_EQ(u"rkdata-22.dat", RestoreFileCumstomUtil::GetInstance()->GetName());

  // Exported again, each volume names the cache file it was imported with.
  for (const Imported& i : got)
    ScanResultStore::GetInstance()->AddFile(i.volume, i.file.get());
  // The files in |got| must still be alive here, as the store only points at them.
  ASSERT_TRUE(WriteScanResultFile(Path("again.KZT")));
  const std::string text = Payload(Path("again.KZT"));
  EXPECT_NE(std::string::npos, text.find("RecoverDataFile=\"rkdata11.dat\""));
  EXPECT_NE(std::string::npos, text.find("RecoverDataFile=\"rkdata-22.dat\""));
  std::vector<Imported> again;
  ASSERT_TRUE(Import(Path("again.KZT"), &again));
  ASSERT_EQ(2u, again.size());
  std::vector<std::string> contents = {Content(*again[0].file), Content(*again[1].file)};
  // Sorted because the order in which the volumes are exported isn't part of what is tested.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ((std::vector<std::string>{"from the first run", "the second run's file"}), contents);
}

// A record's attributes are read in order, and the others count only after an exactly spelled
// RecordCount. From there on their own names match in any case.
TEST_F(ScanResultFileTest, AttributesCountFromTheExactRecordCountOn) {
  struct Case {
    const char* what;
    const char* attributes;
    const char16_t* volume;
    bool hasData;
  };
  const Case cases[] = {
      {"exact names", "RecordCount=\"1\" DiskPart=\"H:\" RecoverDataFile=\"rkdata1.dat\"", u"H:",
       true},
      {"other case after it", "RecordCount=\"1\" diskpart=\"H:\" RECOVERDATAFILE=\"rkdata1.dat\"",
       u"H:", true},
      {"before it", "DiskPart=\"H:\" RecoverDataFile=\"rkdata1.dat\" RecordCount=\"1\"", u"",
       false},
      {"no exact count", "recordcount=\"1\" DiskPart=\"H:\" RecoverDataFile=\"rkdata1.dat\"", u"",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const base::FilePath path = Path("attributes.KZT");
    // <Other> is not called RecordItem but follows one, and is read as a file; <Second> is read as
    // a record, but has no items and so hands nothing over. That makes two files for each case.
    WriteContainer(path, Xml(std::string("<Record ") + c.attributes +
                             "><RecordItem><fileIndex>40</fileIndex><fileName>a</fileName>"
                             "</RecordItem><Other><fileIndex>50</fileIndex><fileName>b</fileName>"
                             "</Other></Record>"
                             "<Second RecordCount=\"0\" DiskPart=\"J:\"/>"));
    std::vector<Imported> got;
    ASSERT_TRUE(Import(path, &got));
    // Siblings after the first item and the first record count whatever their names.
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(c.volume, got[0].volume->GetName());
    EXPECT_EQ(got[0].volume->GetRootPath(), got[0].file->partitionName);
    // The volume name and the data file obey the same rule, so |hasData| also tells whether the
    // volume has a name.
    if (c.hasData) {
      EXPECT_EQ(u"H:", got[0].file->partitionName);
    }
    for (const Imported& i : got)
      EXPECT_EQ(c.hasData ? u"rkdata1.dat" : u"", i.file->GetDataFile()->GetName());
  }
}

TEST_F(ScanResultFileTest, AResultFileThatListsNothingSaysSo) {
  // The tool is looked for beside the test binary. The link is read because the fixture has
  // pointed base::DIR_EXE at the temporary home.
  const std::string probe =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "scanprobe").string();
  struct Case {
    const char* what;
    std::string xml;
  };
  const Case cases[] = {
      {"an empty payload", ""},
      {"a declaration only", Xml("")},
      {"prefixed item tags",
       Xml("<Record RecordCount=\"1\" DiskPart=\"K:\"><x:RecordItem><fileName>a.txt"
           "</fileName></x:RecordItem></Record>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const base::FilePath path = Path("nothing.KZT");
    WriteContainer(path, c.xml);
    std::vector<Imported> got;
    ImportedData report;
    // Whether such a file counts as read or as unreadable is left open; in either case no file may
    // be handed over. The tool must end with 1 and say one or the other.
    if (Import(path, &got, &report)) {
      EXPECT_TRUE(got.empty());
      EXPECT_EQ(0u, report.files);
    }
    std::string output;
    EXPECT_EQ(1, test_support::RunProgramWithDeadline({probe, "--import", path.value()}, &output,
                                                      test_support::StandardError::kToOutput, 60));
    EXPECT_TRUE(output.find("holds no file") != std::string::npos ||
                output.find("cannot read the result file") != std::string::npos)
        << output;
  }
}

// The item has an index, sizes and a record identity, and the record names a usable data file.
// There is no ScanId either, yet the missing count is the reason given, both for the file and for
// the import as a whole.
TEST_F(ScanResultFileTest, ARecordWithoutItsCountSaysWhyItsFilesHaveNoContent) {
  const base::FilePath path = Path("uncounted.KZT");
  WriteContainer(path, Xml("<Record DiskPart=\"H:\" RecoverDataFile=\"rkdata1.dat\">"
                           "<RecordItem><fileIndex>40</fileIndex><fileName>a</fileName>"
                           "<dataSize>5</dataSize><zipedDataSize>5</zipedDataSize>"
                           "<recordId>3</recordId></RecordItem></Record>"));
  std::vector<Imported> got;
  ImportedData report;
  ASSERT_TRUE(Import(path, &got, &report));
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(1u, report.files);
  EXPECT_EQ(ContentError::kNoRecordCount, got[0].file->contentError);
  EXPECT_EQ(ContentError::kNoRecordCount, report.dataError);
}

TEST_F(ScanResultFileTest, ItemsWithoutANameAreLeftOutAndCounted) {
  const base::FilePath path = Path("nameless.KZT");
  // Of the six items in the first record, two have a name: "kept.txt" and "&", which is written as
  // an entity. The other four and the single item of the second record make the five left out. An
  // element that is there but empty counts as no name.
  WriteContainer(path, Xml("<Record RecordCount=\"6\" DiskPart=\"K:\">\n"
                           "<RecordItem/>\n"
                           "<RecordItem></RecordItem>\n"
                           "<RecordItem><fileName></fileName><fileIndex>40</fileIndex></RecordItem>\n"
                           "<RecordItem><fileName>kept.txt</fileName></RecordItem>\n"
                           "<RecordItem><fileIndex>50</fileIndex><dataSize>9</dataSize></RecordItem>\n"
                           "<RecordItem><fileName>&amp;</fileName></RecordItem>\n"
                           "</Record>\n"
                           "<Record RecordCount=\"1\" DiskPart=\"L:\"><RecordItem/></Record>"));
  std::vector<Imported> got;
  ImportedData report;
  ASSERT_TRUE(Import(path, &got, &report));
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(u"kept.txt", got[0].file->fileName);
  EXPECT_EQ(u"&", got[1].file->fileName);
  EXPECT_EQ(u"K:", got[0].volume->GetName());
  // Files of one record share one volume object. The second record has no named file, so its
  // volume is never handed over.
  EXPECT_EQ(got[0].volume, got[1].volume);
  // Never dropped in silence: the import tells how many it left out.
  EXPECT_EQ(5u, report.unnamed);

  // The tool says so, and ends with a failure.
  std::string output;
  const std::string probe =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "scanprobe").string();
  // Files left out make the tool end with 1, even though two others were listed.
  EXPECT_EQ(1, test_support::RunProgramWithDeadline({probe, "--import", path.value()}, &output,
                                                    test_support::StandardError::kToOutput, 60));
  EXPECT_NE(std::string::npos, output.find("5 of the files in " + path.value() +
                                           " have no name and were left out"))
      << output;
}

TEST_F(ScanResultFileTest, TheToolTellsAKeyFileThatDoesNotReadAsAKey) {
  const base::FilePath key = ContentCipher::KeyFilePath(ProfileService::GetInstance()->GetUserFolder());
  // Spoils the key file after SetUp has loaded the key. The result file written next lists no
  // contents, so the test is about the key file alone.
  ASSERT_TRUE(base::WriteFile(key, std::string_view("ten bytes!")));
  const base::FilePath path = Path("empty.KZT");
  ASSERT_TRUE(WriteScanResultFile(path));
  const std::string probe =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "scanprobe").string();
  // The same command runs twice and the order matters. The first run finds the spoiled file, moves
  // it aside and says so; the second finds the key made since and has nothing to tell about it.
  for (const bool told : {true, false}) {
    SCOPED_TRACE(told ? "cut to 10 bytes" : "the new key");
    std::string output;
    // The file lists nothing, and says so.
    EXPECT_EQ(1, test_support::RunProgramWithDeadline({probe, "--import", path.value()}, &output,
                                                      test_support::StandardError::kToOutput, 60));
    EXPECT_NE(std::string::npos, output.find("holds no file")) << output;
    EXPECT_EQ(told, output.find("the key file does not read as a key: it was moved to " +
                                key.value() + ".bad;") != std::string::npos)
        << output;
  }
  // The file that was moved aside must keep its bytes, so that a damaged key isn't lost.
  std::string kept;
  ASSERT_TRUE(base::ReadFileToString(base::FilePath(key.value() + ".bad"), &kept));
  EXPECT_EQ("ten bytes!", kept);
}

// A volume name is kept with every file of its volume: a long one, given to
// many small files, would take far more memory than the file itself.
TEST_F(ScanResultFileTest, AVolumeNameTooLongIsRefusedInBoundedMemory) {
  if (!TOLVANE_ADDRESS_LIMIT_WORKS)
    GTEST_SKIP() << "the address sanitizer reserves more than any limit allows";
  struct Case {
    const char* what;
    size_t nameLength;
    int files;
    bool read;
  };
  // The name limit is tried at its edge, one above it and far beyond. The many files in the first
  // row show that the longest accepted name stays affordable, and those in the last that the
  // refusal comes before the name is copied to each file.
  const Case cases[] = {
      {"the longest name with 13,000 files", kMaxResultVolumeName, 13000, true},
      {"one character more", kMaxResultVolumeName + 1, 3, false},
      {"1 MiB with 1,600 files", size_t{1} << 20, 1600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string xml = "<?xml version='1.0' encoding='utf-8' ?>\n<Record RecordCount=\"" +
                      std::to_string(c.files) + "\" DiskPart=\"" +
                      std::string(c.nameLength, 'D') + "\">\n";
    for (int i = 0; i < c.files; ++i) {
      xml += "<RecordItem><fileIndex>-1</fileIndex><fileName>f" + std::to_string(i) +
             ".txt</fileName><fileFullPath>D:\\folder\\</fileFullPath><dataSize>" +
             std::to_string(1000 + i) + "</dataSize><fileExt>txt</fileExt></RecordItem>\n";
    }
    xml += "</Record>\n";
    const base::FilePath path = Path("long_volume.KZT");
    WriteContainer(path, xml);
    // Copied into every file, the 1 MiB name takes more than 3 GB; a 2 MB
    // file stays under 100 MB.
    const uint64_t headroom = 20 * xml.size() + (64u << 20);
    // The outcome comes back as a number, with 0 for success. 10 means that the file was wrongly
    // read or refused, or that the report disagrees with that; 11 means a wrong number of files.
    const int result = test_support::RunWithAddressHeadroom(headroom, [&] {
      // Kept, as the program keeps the files it lists.
      std::vector<Imported> got;
      ImportedData report;
      const bool read = Import(path, &got, &report);
      // volumeNameTooLong must be the opposite of |read|: a refusal has to name its cause, and a
      // file that was read must not carry the flag.
      if (read != c.read || report.volumeNameTooLong == c.read)
        return 10;
      return got.size() == static_cast<size_t>(c.read ? c.files : 0) ? 0 : 11;
    });
    EXPECT_EQ(0, result);
  }
}

TEST_F(ScanResultFileTest, MillionsOfEmptyItemsTakeNoMemoryOfTheirOwn) {
  if (!TOLVANE_ADDRESS_LIMIT_WORKS)
    GTEST_SKIP() << "the address sanitizer reserves more than any limit allows";
  // 4,000,000 empty items and three named ones give the 4000003 in RecordCount.
  constexpr int kEmpty = 4000000;
  std::string xml = Xml("<Record RecordCount=\"4000003\" DiskPart=\"M:\">\n");
  // An empty item with its line break is 14 characters, so the text takes about 56 MB. Reserving
  // it at once avoids copies while it grows.
  xml.reserve(xml.size() + size_t{kEmpty} * 14 + 1000);
  for (int i = 0; i < kEmpty; ++i) {
    xml += "<RecordItem/>\n";
    // True for i = 1000000 and i = 3000000 only, which puts the named items deep among the empty
    // ones. Their names carry the number, so the check below also proves their order.
    if (i % 2000000 == 1000000)
      xml += "<RecordItem><fileName>f" + std::to_string(i) + "</fileName></RecordItem>\n";
  }
  xml += "<RecordItem><fileName>last</fileName></RecordItem>\n</Record>\n";
  const base::FilePath path = Path("huge.KZT");
  WriteContainer(path, xml);
  const size_t payload = xml.size();
  // Gives the 56 MB back before the limit is set; only the size is still needed.
  xml = std::string();

  // The payload once, and little beyond it; a tree of the document, or a
  // record for every item, would take hundreds of megabytes.
  const int result = test_support::RunWithAddressHeadroom(payload + (48u << 20), [&] {
    size_t count = 0;
    std::vector<std::u16string> names;
    const bool ok = ReadScanResultFile(path, [&](PartitionerInfo*, RecoverFileInfo* file) {
      // Each file is deleted as soon as its name is copied, so the test itself adds almost nothing
      // to the memory it measures.
      ++count;
      names.push_back(file->fileName);
      delete file;
    });
    const std::vector<std::u16string> expected = {u"f1000000", u"f3000000", u"last"};
    return ok && count == 3 && names == expected ? 0 : 1;
  });
  EXPECT_EQ(0, result);
}

// Opening a FIFO without a writer blocks, so the kind of the path must be checked first. A folder
// and a device are refused in the same way.
TEST_F(ScanResultFileTest, APathThatIsNotARegularFileIsRefusedBeforeItIsOpened) {
  const base::FilePath fifo = Path("pipe.KZT");
  ASSERT_EQ(0, mkfifo(fifo.value().c_str(), 0600));
  const base::FilePath folder = Path("folder.KZT");
  ASSERT_TRUE(base::CreateDirectory(folder));
  for (const base::FilePath& path : {fifo, folder, base::FilePath("/dev/null")}) {
    SCOPED_TRACE(path.value());
    // A hang fails the test: the import runs aside, with a deadline.
    auto import = std::async(std::launch::async, [path] {
      return ReadScanResultFile(path, [](PartitionerInfo*, RecoverFileInfo* file) { delete file; });
    });
    if (import.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "the import waits on the path";
      // Lets a reader blocked in the open of the FIFO go on.
      const int writer = open(path.value().c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0)
        close(writer);
    }
    EXPECT_FALSE(import.get());
  }
}

// Four ways to be unreadable: XML that breaks off, XML nested very deeply, XML without a
// container, and no file at all. The callback must not run even once.
TEST_F(ScanResultFileTest, UnreadableFilesHandOverNothing) {
  // The first record is complete and holds a named file; only the second is left open. No call at
  // all proves that files are held back until the whole document has been read.
  WriteContainer(Path("broken.KZT"),
                 Xml("<Record RecordCount=\"1\"><RecordItem><fileName>x</fileName>"
                     "</RecordItem></Record><Record>"));
  std::string deep;
  // 100,000 tags opened inside each other and never closed. A reader that calls itself for each
  // level could run out of stack here.
  for (int i = 0; i < 100000; ++i)
    deep += "<a>";
  WriteContainer(Path("deep.KZT"), Xml("<Record RecordCount=\"1\"><RecordItem/>" + deep));
  ASSERT_TRUE(base::WriteFile(Path("plain.KZT"), Xml("<Record/>")));
  int calls = 0;
  for (const char* name : {"broken.KZT", "deep.KZT", "plain.KZT", "missing.KZT"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ReadScanResultFile(Path(name), [&](PartitionerInfo*, RecoverFileInfo* file) {
      ++calls;
      delete file;
    }));
  }
  EXPECT_EQ(0, calls);
}

// Restores what a result file names with the tool, in a new process; its
// output lines and what it wrote in |folder|.
std::pair<std::string, std::map<std::string, std::string>> RestoreWithTool(
    const base::FilePath& result, const base::FilePath& folder) {
  EXPECT_TRUE(base::CreateDirectory(folder));
  const std::string probe =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "scanprobe").string();
  std::string output;
  // The exit code is not looked at, because some callers expect files to be refused. They judge by
  // the output and by the files found in |folder|, which are returned by name with their bytes.
  test_support::RunProgramWithDeadline(
      {probe, "--import", result.value(), "--restore", folder.value()}, &output,
      test_support::StandardError::kToOutput, 60);
  std::map<std::string, std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(folder.value())) {
    std::string bytes;
    base::ReadFileToString(base::FilePath(entry.path().string()), &bytes);
    written[entry.path().filename().string()] = bytes;
  }
  return {output, written};
}

using test_support::CountOf;

TEST_F(ScanResultFileTest, ContentsSwappedInTheCacheOrIndexesSwappedInTheFileAreNotRestored) {
  PartitionerInfo* d = Volume(u"D:");
  RecoverFileInfo* a = File(d, u"a.txt");
  Store(RestoreFileUtil::GetInstance(), a, "content of a!");
  RecoverFileInfo* b = File(d, u"b.txt");
  Store(RestoreFileUtil::GetInstance(), b, "content of b!");
  // Equal lengths are what makes the swaps plausible: each record still points at a content of
  // exactly its size, so no size check can notice.
  ASSERT_EQ(a->dataSize, b->dataSize);
  const base::FilePath exported = Path("exported.KZT");
  ASSERT_TRUE(WriteScanResultFile(exported));
  const std::string text = Payload(exported);

  // The two records' indexes exchanged in the file.
  std::string swappedText = text;
  // The closing "<" belongs to the search text, so that an index can't match the beginning of a
  // longer one.
  const std::string ia = "<fileIndex>" + std::to_string(a->fileIndex) + "<";
  const std::string ib = "<fileIndex>" + std::to_string(b->fileIndex) + "<";
  const size_t atA = swappedText.find(ia);
  ASSERT_NE(std::string::npos, atA);
  // A placeholder keeps the exchange apart. If the index of |b| were put here at once, the next
  // search would find this spot again instead of the second record.
  swappedText.replace(atA, ia.size(), "@");
  const size_t atB = swappedText.find(ib);
  ASSERT_NE(std::string::npos, atB);
  swappedText.replace(atB, ib.size(), ia);
  swappedText.replace(swappedText.find('@'), 1, ib);

  // The two contents (each with its trailer) exchanged in the cache.
  const base::FilePath cache = RestoreFileUtil::GetInstance()->GetFilePath();
  std::string bytes;
  ASSERT_TRUE(base::ReadFileToString(cache, &bytes));
  std::string swappedCache = bytes;
  // A content takes its stored length plus a trailer, and the next one follows directly, as the
  // check below confirms. Moving whole spans leaves the rest of the file where it was.
  const size_t span = static_cast<size_t>(a->zipedDataSize) + kContentTrailerSize;
  ASSERT_EQ(b->fileIndex, a->fileIndex + static_cast<int64_t>(span));
  swappedCache.replace(static_cast<size_t>(a->fileIndex), span,
                       bytes.substr(static_cast<size_t>(b->fileIndex), span));
  // Both pieces are taken from the untouched |bytes|, since the first half of |swappedCache| has
  // already been overwritten.
  swappedCache.replace(static_cast<size_t>(b->fileIndex), span,
                       bytes.substr(static_cast<size_t>(a->fileIndex), span));

  struct Case {
    const char* what;
    // References to the strings above, which must outlive the table; this saves a copy of each for
    // every case.
    const std::string& file;
    const std::string& cacheBytes;
    bool restored;
  };
  const Case cases[] = {
      {"as exported", text, bytes, true},
      {"indexes swapped in the result file", swappedText, bytes, false},
      {"contents swapped in the cache", text, swappedCache, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cache is written afresh for each case, so a swap doesn't carry over into the next one.
    ASSERT_TRUE(base::WriteFile(cache, std::string_view(c.cacheBytes)));
    const base::FilePath path = Path(("case" + std::to_string(n) + ".KZT").c_str());
    WriteContainer(path, c.file);
    std::vector<Imported> got;
    ASSERT_TRUE(Import(path, &got));
    ASSERT_EQ(2u, got.size());
    for (const Imported& i : got) {
      const std::string expected = i.file->fileName == u"a.txt" ? "content of a!" : "content of b!";
      EXPECT_EQ(c.restored ? expected : "<none>", Content(*i.file));
    }
    // A restore by the tool writes both files, or nothing at all.
    const auto [output, written] =
        RestoreWithTool(path, Path(("restored" + std::to_string(n++)).c_str()));
    EXPECT_EQ(c.restored ? 2u : 0u, CountOf(output, "\"result\":0")) << output;
    EXPECT_EQ(c.restored ? 0u : 2u, CountOf(output, "\"result\":-1")) << output;
    const std::map<std::string, std::string> expected =
        c.restored ? std::map<std::string, std::string>{{"a.txt", "content of a!"},
                                                        {"b.txt", "content of b!"}}
                   : std::map<std::string, std::string>{};
    EXPECT_EQ(expected, written);
  }
  ASSERT_TRUE(base::WriteFile(cache, std::string_view(bytes)));
}

TEST_F(ScanResultFileTest, ADataFileThatCannotBeReadIsToldAndNeverWaitedOn) {
  const base::FilePath cache =
      ProfileService::GetInstance()->GetCacheFolder().Append(std::string_view("rkdata7.dat"));
  struct Case {
    const char* what;
    // Puts something at |path|, and may change the record when it stores a real content. A plain
    // function pointer is enough, as none of the table's functions captures anything.
    void (*make)(const base::FilePath& path, RecoverFileInfo* file);
    bool readable;
  };
  const Case cases[] = {
      {"a FIFO", [](const base::FilePath& path, RecoverFileInfo*) {
         ASSERT_EQ(0, mkfifo(path.value().c_str(), 0600));
       }, false},
      {"a folder", [](const base::FilePath& path, RecoverFileInfo*) {
         ASSERT_TRUE(base::CreateDirectory(path));
       }, false},
      {"missing", [](const base::FilePath&, RecoverFileInfo*) {}, false},
      {"of an older version", [](const base::FilePath& path, RecoverFileInfo*) {
         // 4 + 1 + 23 bytes make up the length of a header, 28, and 100 bytes of content follow.
         // The file is thus long enough for the claimed 10 bytes at 28, so its length isn't what
         // rules it out.
         std::string bytes = "VKQD";
         bytes += std::string(1, '\x1c') + std::string(23, '\0') + std::string(100, 'x');
         ASSERT_TRUE(base::WriteFile(path, std::string_view(bytes)));
       }, false},
      {"this version's", [](const base::FilePath& path, RecoverFileInfo* file) {
         FileRecoverUtilBase data;
         FileRecoverUtilBase::ScanId id;
         // The identity is fixed because the builder of the XML is told none; with a fresh one the
         // result file and the data file wouldn't agree. It is set before the path and before
         // anything is stored.
         ASSERT_TRUE(ParseScanId("0123456789abcdef0123456789abcdef", &id));
         data.SetScanId(&id);
         data.SetFilePath(path.DirName(), u"rkdata7.dat");
         Store(&data, file, "ten bytes!");
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Deletes with contents, since an earlier case may have left a folder in this place.
    ASSERT_TRUE(base::DeleteFile(cache, true));
    RecoverFileInfo stored;
    // Set before the content is stored, because the name goes in with it and the XML below names
    // the same file. The index and sizes are claims that also hold for the cases that store
    // nothing: the first place after the header, and 10 bytes.
    stored.fileName = u"x.txt";
    stored.fileIndex = 28;
    stored.dataSize = stored.zipedDataSize = 10;
    c.make(cache, &stored);
    WriteContainer(Path("data.KZT"),
                   test_support::OneFileResultXml("rkdata7.dat", "x.txt", stored.fileIndex, 10));
    // A hang fails the test: the import and a read of its file run aside,
    // with a deadline.
    const base::FilePath path = Path("data.KZT");
    auto import = std::async(std::launch::async, [path] {
      ImportedData report;
      std::string content = "<not imported>";
      ReadScanResultFile(
          path,
          [&](PartitionerInfo*, RecoverFileInfo* file) {
            content = Content(*file);
            delete file;
          },
          &report);
      return std::pair(report.dataError == ContentError::kNone, content);
    });
    if (import.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "the import waits on the data file";
      const int writer = open(cache.value().c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0)
        close(writer);
    }
    const auto [readable, content] = import.get();
    EXPECT_EQ(c.readable, readable);
    EXPECT_EQ(c.readable ? "ten bytes!" : "<none>", content);
  }
}

// Two photos of one name and length from two camera folders and a text: each
// content is restored only for its own record, from its own scan's data file,
// with the sizes the record gives; any other file is refused, and the tool
// says why.
TEST_F(ScanResultFileTest, AContentIsRestoredOnlyForItsOwnRecordOfItsOwnScan) {
  PartitionerInfo* d = Volume(u"D:");
  const std::string photo1(5000, 'a'), photo2(5000, 'b'), notes(10400, 'n');
  RecoverFileInfo* first = File(d, u"IMG_0001.JPG");
  // The folder is set before Store, since the content is bound to it. The folder is the only thing
  // in which the two photos' names and paths differ.
  first->fileFullPath = u"D:\\DCIM\\100CANON\\";
  Store(RestoreFileUtil::GetInstance(), first, photo1);
  RecoverFileInfo* second = File(d, u"IMG_0001.JPG");
  second->fileFullPath = u"D:\\DCIM\\101CANON\\";
  Store(RestoreFileUtil::GetInstance(), second, photo2);
  RecoverFileInfo* text = File(d, u"notes.txt");
  Store(RestoreFileUtil::GetInstance(), text, notes);
  const base::FilePath exported = Path("camera.KZT");
  ASSERT_TRUE(WriteScanResultFile(exported));
  const std::string xml = Payload(exported);
  const base::FilePath cache = RestoreFileUtil::GetInstance()->GetFilePath();
  std::string bytes;
  ASSERT_TRUE(base::ReadFileToString(cache, &bytes));

  // An older scan of the same files (another run, the same key), each
  // stored at the same place.
  FileRecoverUtilBase older;
  older.SetFilePath(ProfileService::GetInstance()->GetCacheFolder(), u"rkdata-77.dat");
  for (const auto& [file, content] : {std::pair{first, std::string(5000, 'A')},
                                      std::pair{second, std::string(5000, 'B')},
                                      std::pair{text, std::string(10400, 'N')}}) {
    // A copy is stored, so the exported records keep their own index and identity. With the same
    // order and lengths each older content lands at the same index, and only the scan tells the
    // two data files apart.
    RecoverFileInfo scratch = *file;
    Store(&older, &scratch, content);
    ASSERT_EQ(file->fileIndex, scratch.fileIndex);
  }
  std::string olderBytes;
  ASSERT_TRUE(base::ReadFileToString(older.GetFilePath(), &olderBytes));

  // |text| with the |n|th (from 0) occurrence of |from| replaced by |to|.
  auto replaced = [](std::string text, const std::string& from, const std::string& to, int n) {
    // Steps on from match to match: with n = 0 the first one is replaced, with n = 1 the second. A
    // text that isn't found fails the test, as the case would otherwise run on an unchanged
    // document.
    size_t at = text.find(from);
    while (at != std::string::npos && n-- > 0)
      at = text.find(from, at + 1);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos)
      text.replace(at, from.size(), to);
    return text;
  };
  // |text| with the texts |a| and |b| exchanged (their first occurrences).
  auto exchange = [&replaced](const std::string& text, const std::string& a,
                              const std::string& b) {
    // Three steps with a placeholder: "a b" becomes "\x01 b", then "\x01 a", then "b a". Without
    // it, the second search could hit the text just put in.
    return replaced(replaced(replaced(text, a, "\x01", 0), b, a, 0), "\x01", b, 0);
  };
  const std::string index1 = "<fileIndex>" + std::to_string(first->fileIndex) + "<";
  const std::string index2 = "<fileIndex>" + std::to_string(second->fileIndex) + "<";
  const std::string record1 = "<recordId>" + std::to_string(first->recordId) + "<";
  const std::string record2 = "<recordId>" + std::to_string(second->recordId) + "<";
  const std::string exchanged = exchange(xml, index1, index2);
  // Now each record agrees with the trailer of the content it points at. What still differs is the
  // folder, and so the reason changes from another record to an altered content.
  const std::string identitiesExchanged = exchange(exchanged, record1, record2);
  const std::string foldersExchanged =
      exchange(xml, "<fileFullPath>D:\\DCIM\\100CANON\\<",
               "<fileFullPath>D:\\DCIM\\101CANON\\<");
  // The second photo now points at the first one's content but keeps its own record identity, so
  // only the first photo has a rightful claim.
  const std::string oneContent = replaced(xml, index2, index1, 0);
  // A negative size is out of range and leaves the field at its default, which can't match the
  // 10400 bytes that were stored.
  const std::string noSize = replaced(xml, "<dataSize>10400<", "<dataSize>-1<", 0);
  // The first photo's item twice: both claim its content.
  const size_t itemAt = xml.rfind("<RecordItem>", xml.find(index1));
  const size_t itemEnd = xml.find("</RecordItem>", itemAt) + std::strlen("</RecordItem>");
  ASSERT_NE(std::string::npos, itemAt);
  std::string twice = xml;
  twice.insert(itemEnd, xml.substr(itemAt, itemEnd - itemAt));

  // Both photos go into one folder under the same name, so the second one gets " (1)". In a case
  // where the first is refused, the second takes the plain name instead.
  const std::map<std::string, std::string> all = {
      {"IMG_0001.JPG", photo1}, {"IMG_0001 (1).JPG", photo2}, {"notes.txt", notes}};
  struct Case {
    const char* what;
    const std::string& file;
    std::string cacheBytes;
    std::map<std::string, std::string> written;
    size_t refused;
    ContentError why;
  };
  // When a content is claimed twice, neither claim is honoured, so the first photo isn't restored
  // at all. Elsewhere a refusal stays with the records concerned and the other files are still
  // written. Only a fault of the whole data file, such as another scan's identity or a cut to the
  // 28-byte header, costs all three.
  const Case cases[] = {
      {"as exported", xml, bytes, all, 0, ContentError::kNone},
      {"the photos' places exchanged", exchanged, bytes, {{"notes.txt", notes}}, 2,
       ContentError::kOtherRecord},
      {"the photos' places and record identities exchanged", identitiesExchanged, bytes,
       {{"notes.txt", notes}}, 2, ContentError::kAltered},
      {"the photos' folders exchanged", foldersExchanged, bytes, {{"notes.txt", notes}}, 2,
       ContentError::kAltered},
      {"both photos at the first one's content", oneContent, bytes,
       {{"IMG_0001.JPG", photo1}, {"notes.txt", notes}}, 1, ContentError::kOtherRecord},
      {"the first photo's record twice", twice, bytes,
       {{"IMG_0001.JPG", photo2}, {"notes.txt", notes}}, 2, ContentError::kClaimedTwice},
      {"the data file replaced by an older scan's", xml, olderBytes, {}, 3,
       ContentError::kOtherScan},
      {"a size of -1", noSize, bytes,
       {{"IMG_0001.JPG", photo1}, {"IMG_0001 (1).JPG", photo2}}, 1,
       ContentError::kSizesDisagree},
      {"the data file cut to its header", xml, bytes.substr(0, 28), {}, 3,
       ContentError::kNotInDataFile},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(base::WriteFile(cache, std::string_view(c.cacheBytes)));
    const base::FilePath path = Path(("camera" + std::to_string(n) + ".KZT").c_str());
    WriteContainer(path, c.file);
    const auto [output, written] =
        RestoreWithTool(path, Path(("camera_restored" + std::to_string(n++)).c_str()));
    EXPECT_EQ(c.written, written) << output;
    EXPECT_EQ(c.written.size(), CountOf(output, "\"result\":0")) << output;
    EXPECT_EQ(c.refused, CountOf(output, "\"result\":-1")) << output;
    // Every refusal is told, with its reason.
    EXPECT_EQ(c.refused, CountOf(output, "cannot restore ")) << output;
    if (c.refused > 0) {
      // The reason is compared with the program's own text for the error, so the test doesn't
      // break when the wording changes.
      EXPECT_EQ(c.refused, CountOf(output, std::string("\"reason\":\"") +
                                               ContentErrorReason(c.why) + "\""))
          << output;
    }
  }
  ASSERT_TRUE(base::WriteFile(cache, std::string_view(bytes)));
}

// An import looks for every content its files claim in their data file: a
// data file cut short, or one that cannot be read at all, leaves the files
// whose contents it lacks listed without content, each with its reason, and
// the import tells how many.
TEST_F(ScanResultFileTest, AnImportListsTheFilesWhoseContentsItsDataFileLacks) {
  PartitionerInfo* d = Volume(u"D:");
  const std::string contents[] = {std::string(60000, 'x'), std::string(200000, 'y'),
                                  std::string(316000, 'z')};
  const char16_t* const names[] = {u"a.bin", u"b.bin", u"c.bin"};
  for (int i = 0; i < 3; ++i)
    Store(RestoreFileUtil::GetInstance(), File(d, names[i]), contents[i]);
  // No content is stored for it. It must not be counted among the files that lost theirs, nor be
  // given a reason.
  File(d, u"lost.bin")->dataSize = 5;  // found without content
  const base::FilePath exported = Path("cut.KZT");
  ASSERT_TRUE(WriteScanResultFile(exported));
  const base::FilePath cache = RestoreFileUtil::GetInstance()->GetFilePath();
  std::string bytes;
  ASSERT_TRUE(base::ReadFileToString(cache, &bytes));
  // 60,000 + 200,000 + 316,000 = 576,000 bytes of text; the header and the trailers come on top.
  ASSERT_GT(bytes.size(), 576000u);

  struct Case {
    const char* what;
    std::function<void()> make;
    // Contents still there; the rest listed without content, for |why|.
    std::set<std::u16string> whole;
    // |why| is the reason of each file that lost its content, |dataError| that of the data file as
    // a whole. They differ when the file can be read but is too short: then only the files
    // concerned carry an error.
    ContentError why;
    ContentError dataError;
  };
  // Cut to 100,000 bytes, the data file still holds a.bin, which ends a little after 60,000; b.bin
  // would need more than 260,000 and c.bin lies beyond that.
  const Case cases[] = {
      {"whole", [&] { ASSERT_TRUE(base::WriteFile(cache, std::string_view(bytes))); },
       {u"a.bin", u"b.bin", u"c.bin"}, ContentError::kNone, ContentError::kNone},
      {"cut to 100,000 bytes",
       [&] { ASSERT_TRUE(base::WriteFile(cache, std::string_view(bytes).substr(0, 100000))); },
       {u"a.bin"}, ContentError::kNotInDataFile, ContentError::kNone},
      {"a FIFO",
       [&] {
         ASSERT_TRUE(base::DeleteFile(cache, false));
         ASSERT_EQ(0, mkfifo(cache.value().c_str(), 0600));
       },
       {}, ContentError::kDataFileUnreadable, ContentError::kDataFileUnreadable},
      {"a folder",
       [&] {
         ASSERT_TRUE(base::DeleteFile(cache, true));
         ASSERT_TRUE(base::CreateDirectory(cache));
       },
       {}, ContentError::kDataFileUnreadable, ContentError::kDataFileUnreadable},
      {"missing", [&] { ASSERT_TRUE(base::DeleteFile(cache, true)); }, {},
       ContentError::kNoDataFile, ContentError::kNoDataFile},
      // Last: the user's key file lost and a new key made since.
      {"sealed with a key replaced since",
       [&] {
         ASSERT_TRUE(base::WriteFile(cache, std::string_view(bytes)));
         const base::FilePath user = ProfileService::GetInstance()->GetUserFolder();
         // With the file gone, the next call makes a new key for the rest of the test. The cache
         // is whole again but sealed with the old key, so no later case could read it.
         ASSERT_TRUE(base::DeleteFile(ContentCipher::KeyFilePath(user), false));
         ContentCipher::Get()->LoadOrCreateKeyFile(user);
       },
       {}, ContentError::kOtherKey, ContentError::kOtherKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    std::vector<Imported> got;
    ImportedData report;
    ASSERT_TRUE(Import(exported, &got, &report));
    ASSERT_EQ(4u, got.size());
    // lost.bin isn't counted: the cut file gives 3 - 1 = 2, and the cases without a usable data
    // file give 3.
    EXPECT_EQ(3 - c.whole.size(), report.withoutContent);
    EXPECT_EQ(c.dataError, report.dataError);
    for (const Imported& i : got) {
      const RecoverFileInfo& file = *i.file;
      SCOPED_TRACE(base::UTF16ToUTF8(file.fileName));
      if (file.fileName == u"lost.bin") {
        // Without content as the scan found it: nothing more to say.
        EXPECT_EQ(RecoverFileInfo::kNoFileIndex, file.fileIndex);
        EXPECT_EQ(ContentError::kNone, file.contentError);
        continue;
      }
      const bool whole = c.whole.count(file.fileName) > 0;
      EXPECT_EQ(whole, file.fileIndex != RecoverFileInfo::kNoFileIndex);
      EXPECT_EQ(whole ? ContentError::kNone : c.why, file.contentError);
      // A file listed without content fails its read with that reason.
      ContentError why = ContentError::kNone;
      // The range covers the whole content and the callback accepts every piece, so a failure can
      // come only from the content itself. A second look at the file must give the same reason
      // that the import noted.
      const bool read = file.ReadData(
          0, UINT64_MAX, [](const uint8_t*, size_t) { return true; }, &why);
      EXPECT_EQ(whole, read);
      EXPECT_EQ(whole ? ContentError::kNone : c.why, why);
    }
    // Clears whatever the case made. A FIFO or a folder left here would be in the way when the
    // next case writes a plain file.
    base::DeleteFile(cache, true);
  }
  ASSERT_TRUE(base::WriteFile(cache, std::string_view(bytes)));
}

}  // namespace
