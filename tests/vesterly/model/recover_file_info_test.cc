/*
 * Tests that a found file's content can be stored in the scan cache and read back, whole, in
 * ranges or as a restored file. A modeler without a volume reports contents from memory, which
 * puts them into the data file that SetUp prepared in a temporary folder and yields records
 * pointing at them. Some tests then change the records or the bytes of that file and compare what
 * GetData, GetDataRange and Extract give. The store and the key are process-wide objects, so SetUp
 * has to prepare both before the first Report.
 */
#include "model/RecoverFileInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "common/byte_buffer.h"
#include "model/BaseFileSystemModeler.h"
#include "model/ContentCipher.h"
#include "model/FileSystemModelerFactory.h"
#include "model/RecordStoreFile.h"
#include "model/RestoreFileUtil.h"
#include "model/ScanCacheContent.h"
#include "tests/support/address_limit.h"

namespace {

// The product alone repeats after 256 bytes; the shifted index changes the pattern at each
// multiple of 2048, so that displaced blocks show. Byte 0 is 0, byte 2048 is 0 ^ 1 = 1.
uint8_t PatternByte(uint64_t i) {
  return static_cast<uint8_t>((i * 131) ^ (i >> 11));
}

std::vector<uint8_t> Pattern(size_t length) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i)
    bytes[i] = PatternByte(i);
  return bytes;
}

// A reader whose files hold their content in the record itself.
class ResidentModeler : public BaseFileSystemModeler {
 public:
  ResidentModeler() : BaseFileSystemModeler(plat::INVALID_HANDLE_VALUE) {}
  int Open() override { return 1; }

  std::unique_ptr<RecoverFileInfo> Report(const std::vector<uint8_t>& content) {
    FoundEntry entry;
    const std::u16string name = u"found.bin";
    // copy adds no terminator; the length travels in nameLength.
    name.copy(entry.name, name.size());
    entry.nameLength = static_cast<uint8_t>(name.size());
    entry.parentNumber = FoundEntry::kRootRecord;
    ExtentList list;
    list.size = content.size();
    // Points into the caller's vector, which has to live through the ReportFoundFile call.
    list.resident = content.data();
    list.residentLength = static_cast<uint32_t>(content.size());
    std::unique_ptr<RecoverFileInfo> info;
    // The object behind the callback's reference is taken over and later deleted by the returned
    // pointer. If nothing is reported the result is null, which is why the tests assert it before
    // use.
    ReportFoundFile(entry, list, [&](RecoverFileInfo& found) { info.reset(&found); });
    return info;
  }
};

std::vector<uint8_t> Bytes(const ByteBuffer& buffer) {
  return std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.Size());
}

class RecoverFileInfoTest : public testing::Test {
 protected:
  void SetUp() override {
    RecordStoreFile::Release();
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    ContentCipher::Get()->LoadOrCreateKeyFile(temp_.GetPath());
    ASSERT_TRUE(ContentCipher::Get()->HasKey());
    ASSERT_TRUE(RestoreFileUtil::GetInstance()->InitIn(temp_.GetPath(),
                                                       [] { return uint64_t{77}; }));
  }

  base::FilePath Target(const char* name) const {
    return temp_.GetPath().Append(std::string_view(name));
  }

  // Callbacks registered with base::AtExit during a test run when this member is destroyed, which
  // keeps such process-wide objects from reaching the next test. Declared first, it outlives
  // temp_.
  base::ShadowingAtExitManager exitManager_;
  base::ScopedTempDir temp_;
};

TEST_F(RecoverFileInfoTest, ContentsStoredBeyondFourGiBAreRestored) {
  ResidentModeler reader;
  const auto first = Pattern(300);
  auto near = reader.Report(first);
  ASSERT_TRUE(near);
  EXPECT_EQ(28, near->fileIndex);

  // The cache file grows sparse: only the contents' own pages are written.
  const int64_t far = (int64_t{5} << 32) + 13;
  // The offset needs more than 32 bits: cut to 32, 5 * 2^32 + 13 would become 13, which lies
  // before the first content at 28.
  RestoreFileUtil::GetInstance()->SetWriteOffsetForTesting(static_cast<uint64_t>(far));
  const auto second = Pattern(5000);
  auto beyond = reader.Report(second);
  ASSERT_TRUE(beyond);
  EXPECT_EQ(far, beyond->fileIndex);
  EXPECT_EQ(5000, beyond->zipedDataSize);

  for (const auto& [info, content] :
       {std::pair{near.get(), &first}, std::pair{beyond.get(), &second}}) {
    ByteBuffer data;
    ASSERT_TRUE(info->GetData(&data));
    EXPECT_TRUE(*content == Bytes(data));
  }
  auto plain = std::unique_ptr<AbstractFileSystemModeler>(CreateFileSystemModeler(nullptr));
  // Extract runs on a modeler other than the one that reported the content, so what it needs has
  // to come from the record and the store.
  ASSERT_EQ(0, plain->Extract(beyond.get(), Target("beyond.bin").AsUTF16(), nullptr, nullptr));
  std::vector<uint8_t> written;
  ASSERT_TRUE(base::ReadFileToBytes(Target("beyond.bin"), &written));
  EXPECT_TRUE(second == written);
}

TEST_F(RecoverFileInfoTest, RangesReadOnlyWhatTheyAskFor) {
  ResidentModeler reader;
  const auto content = Pattern(4000);
  auto info = reader.Report(content);
  ASSERT_TRUE(info);

  struct Case {
    uint64_t offset;
    uint64_t length;
    size_t expectFrom;
    size_t expectTo;  // equal to expectFrom: the read fails
  };
  // A range that runs past the end is cut, as 3990+100 gives 10 bytes, while one that starts at
  // the end or has length 0 fails.
  const Case cases[] = {
      {0, 4000, 0, 4000},   {0, 10, 0, 10},       {1000, 33, 1000, 1033},
      {3990, 100, 3990, 4000}, {3999, 1, 3999, 4000}, {4000, 1, 0, 0},
      {100, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << "+" << c.length);
    // Appended behind what the buffer holds; a failure leaves it as it was.
    ByteBuffer out;
    ASSERT_TRUE(out.Append("head", 4));
    const bool ok = c.expectTo > c.expectFrom;
    EXPECT_EQ(ok, info->GetDataRange(c.offset, c.length, &out));
    std::vector<uint8_t> expected = {'h', 'e', 'a', 'd'};
    expected.insert(expected.end(), content.begin() + c.expectFrom, content.begin() + c.expectTo);
    EXPECT_TRUE(expected == Bytes(out));
  }

  // A content whose data file is gone leaves the buffer as it was.
  RecoverFileInfo lost = *info;
  // The record now claims 1 GiB of stored bytes, while its dataSize stays 4000 and the data file
  // is untouched.
  lost.zipedDataSize = 1u << 30;
  ByteBuffer out;
  ASSERT_TRUE(out.Append("x", 1));
  EXPECT_FALSE(lost.GetData(&out));
  EXPECT_EQ(1u, out.Size());
}

// A record is restored only from the content stored at its own index, with
// its own length and check; anything else fails, and range reads of a
// spoilt cache fail or give bytes, never crash.
TEST_F(RecoverFileInfoTest, ARecordThatIsNotItsStoredContentFails) {
  ResidentModeler reader;
  const auto before = Pattern(700);
  const auto content = Pattern(3000);
  const auto after = Pattern(500);
  auto first = reader.Report(before);
  auto info = reader.Report(content);
  auto last = reader.Report(after);
  ASSERT_TRUE(first && info && last);
  const base::FilePath cache = RestoreFileUtil::GetInstance()->GetFilePath();
  std::string original;
  ASSERT_TRUE(base::ReadFileToString(cache, &original));
  // Where the tested content starts in the file. Its trailer begins at + size, and the trailer
  // offsets flipped below count from there: 8 lies in the length, 20 in the record id, 30 in the
  // IV and 50 in the check.
  const size_t at = static_cast<size_t>(info->fileIndex);
  const size_t size = content.size();

  struct Case {
    const char* what;
    int64_t indexShift;
    int64_t storedSize;  // both sizes of the record; 0: as stored
    int64_t dataSize;    // the record's own size; 0: as storedSize
    std::function<void(std::string*)> spoil;
    // A range read doesn't verify the check over the whole content, so a spoilt byte elsewhere
    // goes unnoticed. Starting at 16, it has block 0 as the block before it, which leaves the IV
    // out as well. The test compares success and byte count here, not the bytes.
    bool rangeOk;  // a read of bytes 16..116
  };
  auto flip = [](size_t where) {
    // The complement differs from the old byte whatever that was.
    return [where](std::string* bytes) { (*bytes)[where] = static_cast<char>(~(*bytes)[where]); };
  };
  const Case cases[] = {
      {"as stored", 0, 0, 0, nullptr, true},
      {"index one on", 1, 0, 0, nullptr, false},
      {"index one block on", 16, 0, 0, nullptr, false},
      {"index one back", -1, 0, 0, nullptr, false},
      {"index at the content before", -static_cast<int64_t>(before.size()), 0, 0, nullptr,
       false},
      {"stored length one short", 0, static_cast<int64_t>(size) - 1, 0, nullptr, false},
      {"stored length one more", 0, static_cast<int64_t>(size) + 1, 0, nullptr, false},
      {"stored length other than the size", 0, 0, static_cast<int64_t>(size) - 1, nullptr,
       false},
      {"size other than the stored length", 0, 0, static_cast<int64_t>(size) + 16, nullptr,
       false},
      {"a stored byte changed", 0, 0, 0, flip(at + 1234), true},
      {"the last stored byte changed", 0, 0, 0, flip(at + size - 1), true},
      {"the IV changed", 0, 0, 0, flip(at + size + 30), true},
      {"the check changed", 0, 0, 0, flip(at + size + 50), true},
      {"the length in the trailer changed", 0, 0, 0, flip(at + size + 8), false},
      {"the record in the trailer changed", 0, 0, 0, flip(at + size + 20), false},
      {"another scan's data file", 0, 0, 0, flip(20), false},
      {"a data file of the format without checks", 0, 0, 0,
       [](std::string* bytes) { (*bytes)[8] = 0; }, false},
      {"a data file of the format with one IV for all", 0, 0, 0,
       [](std::string* bytes) { (*bytes)[8] = 1; }, false},
      {"a data file of the format without the scan and record", 0, 0, 0,
       [](std::string* bytes) { (*bytes)[8] = 2; }, false},
  };
  auto plain = std::unique_ptr<AbstractFileSystemModeler>(CreateFileSystemModeler(nullptr));
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string spoilt = original;
    if (c.spoil)
      c.spoil(&spoilt);
    ASSERT_TRUE(base::WriteFile(cache, std::string_view(spoilt)));
    RecoverFileInfo record = *info;
    record.fileIndex += c.indexShift;
    // With both sizes at 2999 or 3001 the trailer no longer starts where the record says. dataSize
    // is set afterwards and alone, which makes the two sizes disagree.
    if (c.storedSize)
      record.zipedDataSize = record.dataSize = c.storedSize;
    if (c.dataSize)
      record.dataSize = c.dataSize;
    const bool whole = !c.spoil && c.indexShift == 0 && !c.storedSize && !c.dataSize;

    ByteBuffer out;
    ASSERT_TRUE(out.Append("x", 1));
    EXPECT_EQ(whole, record.GetData(&out));
    EXPECT_EQ(whole ? 1 + size : 1u, out.Size());
    // A target of its own per case, so a file restored by an earlier one can't answer for this one
    // in PathExists.
    const base::FilePath target = Target(("out" + std::to_string(n++)).c_str());
    EXPECT_EQ(whole ? 0 : -1, plain->Extract(&record, target.AsUTF16(), nullptr, nullptr));
    EXPECT_EQ(whole, base::PathExists(target));

    ByteBuffer range;
    EXPECT_EQ(c.rangeOk, record.GetDataRange(16, 100, &range));
    EXPECT_EQ(c.rangeOk ? 100u : 0u, range.Size());
  }
  ASSERT_TRUE(base::WriteFile(cache, std::string_view(original)));
  // The contents beside it were never touched.
  ByteBuffer data;
  ASSERT_TRUE(last->GetData(&data));
  EXPECT_TRUE(after == Bytes(data));
}

TEST_F(RecoverFileInfoTest, RestoreStreamsInBoundedMemory) {
  if (!TOLVANE_ADDRESS_LIMIT_WORKS)
    GTEST_SKIP() << "the address sanitizer reserves more than any limit allows";
  // A content far larger than the memory the restore may take.
  constexpr uint64_t kLength = 40ull << 20;
  // A restore that held the 40 MiB at once would not fit into 16 MiB of additional address space.
  constexpr uint64_t kHeadroom = 16ull << 20;
  uint64_t at = 0;
  const StoredContent stored = AppendEncryptedContent(
      RestoreFileUtil::GetInstance(), [&at](uint8_t* buffer, uint32_t capacity) -> int64_t {
        // Produces the content on the fly; once at reaches kLength, n is 0 and the content ends.
        const uint64_t n = std::min<uint64_t>(capacity, kLength - at);
        for (uint64_t i = 0; i < n; ++i)
          buffer[i] = PatternByte(at + i);
        at += n;
        return static_cast<int64_t>(n);
      },
      {u"", u"big.bin"});
  ASSERT_EQ(static_cast<int64_t>(kLength), stored.zipedDataSize);
  RecoverFileInfo info;
  // Must be the name the content was stored under, because the content's check covers it.
  info.fileName = u"big.bin";
  info.dataSize = stored.zipedDataSize;
  info.zipedDataSize = stored.zipedDataSize;
  info.fileIndex = stored.fileIndex;
  info.recordId = stored.recordId;
  auto plain = std::unique_ptr<AbstractFileSystemModeler>(CreateFileSystemModeler(nullptr));
  const base::FilePath target = Target("big.bin");

  EXPECT_EQ(0, test_support::RunWithAddressHeadroom(kHeadroom, [&] {
              return plain->Extract(&info, target.AsUTF16(), nullptr, nullptr) == 0 ? 0 : 1;
            }));

  std::vector<uint8_t> written;
  ASSERT_TRUE(base::ReadFileToBytes(target, &written));
  ASSERT_EQ(kLength, written.size());
  // Compared with the formula, without a second 40 MiB buffer, and stopped at the first difference
  // so that a shift doesn't report millions of bytes.
  for (uint64_t i = 0; i < kLength; ++i) {
    if (written[i] != PatternByte(i)) {
      ADD_FAILURE() << "first wrong byte at " << i;
      break;
    }
  }
}

}  // namespace
