// The scan cache never fills the disk under it: contents stop at the margin
// of free space, a full disk is told, and what a refused content wrote is
// given back.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "model/ContentCipher.h"
#include "model/FileRecoverUtilBase.h"
#include "model/ScanCacheContent.h"

namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t kMiB = uint64_t{1} << 20;

std::vector<uint8_t> Content(size_t length, uint8_t seed) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<uint8_t>(seed + i * 13 + i / 1021);
  return bytes;
}

uint64_t SizeOf(const base::FilePath& path) {
  struct stat st;
  return stat(path.value().c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

class CacheSpaceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    cipher_ = ContentCipher::Create();
    cipher_->LoadOrCreateKeyFile(temp_.GetPath());
    ASSERT_TRUE(cipher_->HasKey());
  }

  StoredContent Store(FileRecoverUtilBase* cache, const std::vector<uint8_t>& content) {
    size_t at = 0;
    return AppendEncryptedContent(
        cache,
        [&](uint8_t* buffer, uint32_t capacity) -> int64_t {
          const size_t n = std::min<size_t>(capacity, content.size() - at);
          std::copy_n(content.data() + at, n, buffer);
          at += n;
          return static_cast<int64_t>(n);
        },
        {u"", u"f.bin"}, cipher_.get(), &state_);
  }

  std::vector<uint8_t> ReadBack(const FileRecoverUtilBase& cache, const StoredContent& stored) {
    std::vector<uint8_t> out;
    if (ReadDecryptedContent(cache, stored.fileIndex, stored.zipedDataSize, {u"", u"f.bin"},
                             stored.recordId, 0, stored.zipedDataSize,
                             [&](const uint8_t* bytes, size_t length) {
                               out.insert(out.end(), bytes, bytes + length);
                               return true;
                             },
                             cipher_.get()) != ContentError::kNone)
      return {};
    return out;
  }

  base::ScopedTempDir temp_;
  std::unique_ptr<ContentCipher> cipher_;
  ContentStoreState state_;
};

TEST(CacheSpaceMarginTest, TheLargerOfOneGiBAndFivePercentOfTheDisk) {
  const struct {
    uint64_t disk;
    uint64_t margin;
  } cases[] = {
      {0, kGiB},
      {8 * kGiB, kGiB},
      {20 * kGiB, kGiB},
      {21 * kGiB, 21 * kGiB / 20},
      {100 * kGiB, 5 * kGiB},
      {1024 * kGiB, 1024 * kGiB / 20},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileRecoverUtilBase::SpaceMargin(c.disk), c.margin) << c.disk;
}

TEST_F(CacheSpaceTest, ContentsStopAtTheMarginAndThoseThatFitGoOn) {
  // A 100 GiB disk (margin 5 GiB) whose free space shrinks as the data file
  // grows: 3.5 MiB above the margin at the start.
  FileRecoverUtilBase cache;
  cache.SetFilePath(temp_.GetPath(), u"rkdata1.dat");
  const base::FilePath path = cache.GetFilePath();
  const uint64_t margin = FileRecoverUtilBase::SpaceMargin(100 * kGiB);
  const uint64_t freeAtStart = margin + 3 * kMiB + kMiB / 2;
  uint64_t largest = 0;
  cache.SetSpaceQuery([&](const base::FilePath& asked, uint64_t* available, uint64_t* total) {
    EXPECT_EQ(asked, path);
    const uint64_t used = SizeOf(path);
    largest = std::max(largest, used);
    *available = freeAtStart - std::min(used, freeAtStart);
    *total = 100 * kGiB;
    return true;
  });

  // Two contents of 1.5 MiB fit; the third would eat into the margin.
  const auto a = Content(kMiB + kMiB / 2, 1);
  const auto b = Content(kMiB + kMiB / 2, 2);
  const StoredContent storedA = Store(&cache, a);
  const StoredContent storedB = Store(&cache, b);
  ASSERT_NE(storedA.fileIndex, FileRecoverUtilBase::kInvalidIndex);
  ASSERT_NE(storedB.fileIndex, FileRecoverUtilBase::kInvalidIndex);
  EXPECT_FALSE(cache.TakeSpaceShort());

  const StoredContent refused = Store(&cache, Content(kMiB + kMiB / 2, 3));
  EXPECT_EQ(refused.fileIndex, FileRecoverUtilBase::kInvalidIndex);
  EXPECT_EQ(refused.zipedDataSize, 0);
  EXPECT_TRUE(cache.TakeSpaceShort());
  EXPECT_FALSE(cache.TakeSpaceShort());  // told once
  // What the refused content wrote before it stopped is given back.
  const uint64_t end = cache.GetWriteOffset();
  EXPECT_EQ(SizeOf(path), end);

  // A small one still fits above the margin and is stored after the others.
  const auto small = Content(100 * 1024, 4);
  const StoredContent storedSmall = Store(&cache, small);
  EXPECT_EQ(storedSmall.fileIndex, static_cast<int64_t>(end));
  EXPECT_FALSE(cache.TakeSpaceShort());

  // The margin was never entered, and every stored content reads back whole.
  EXPECT_LE(largest, freeAtStart - margin);
  EXPECT_LE(SizeOf(path), freeAtStart - margin);
  EXPECT_EQ(ReadBack(cache, storedA), a);
  EXPECT_EQ(ReadBack(cache, storedB), b);
  EXPECT_EQ(ReadBack(cache, storedSmall), small);

  // A disk already within its margin takes nothing, not even a small content.
  cache.SetSpaceQuery([&](const base::FilePath&, uint64_t* available, uint64_t* total) {
    *available = margin - 1;
    *total = 100 * kGiB;
    return true;
  });
  const uint64_t before = SizeOf(path);
  EXPECT_EQ(Store(&cache, Content(10, 5)).fileIndex, FileRecoverUtilBase::kInvalidIndex);
  EXPECT_EQ(cache.AppendBlob(small.data(), 10), FileRecoverUtilBase::kInvalidIndex);
  EXPECT_TRUE(cache.TakeSpaceShort());
  EXPECT_EQ(SizeOf(path), before);
}

// A tmpfs of |kilobytes| at a folder of its own, for as long as it lives
// (root only).
class SmallDisk {
 public:
  SmallDisk(const base::FilePath& parent, int kilobytes) : path_(parent.Append(std::string_view("disk"))) {
    mkdir(path_.value().c_str(), 0700);
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    mounted_ = geteuid() == 0 &&
               mount("none", path_.value().c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_)
      umount2(path_.value().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const base::FilePath& path() const { return path_; }

 private:
  base::FilePath path_;
  bool mounted_ = false;
};

TEST_F(CacheSpaceTest, AFullDiskIsToldAndWhatTheFailedContentWroteGivenBack) {
  SmallDisk disk(temp_.GetPath(), 1024);
  if (!disk.mounted()) {
    // Root in a container may lack the right to mount.
    GTEST_SKIP() << "a small tmpfs could not be mounted (root and the right to mount needed)";
  }
  // The reading of free space says there is plenty: only the write finds
  // the disk full.
  const auto plenty = [](const base::FilePath&, uint64_t* available, uint64_t* total) {
    *available = *total = 1024 * kGiB;
    return true;
  };
  FileRecoverUtilBase cache;
  cache.SetFilePath(disk.path(), u"rkdata2.dat");
  cache.SetSpaceQuery(plenty);
  const base::FilePath path = cache.GetFilePath();

  const auto first = Content(300 * 1024, 1);
  const StoredContent storedFirst = Store(&cache, first);
  ASSERT_NE(storedFirst.fileIndex, FileRecoverUtilBase::kInvalidIndex);
  EXPECT_FALSE(cache.TakeSpaceShort());

  // 2 MiB do not fit on a disk of 1 MiB.
  EXPECT_EQ(Store(&cache, Content(2 * kMiB, 2)).fileIndex, FileRecoverUtilBase::kInvalidIndex);
  EXPECT_TRUE(cache.TakeSpaceShort());
  EXPECT_EQ(SizeOf(path), cache.GetWriteOffset());

  // The room given back takes the next content.
  const auto next = Content(200 * 1024, 3);
  const StoredContent storedNext = Store(&cache, next);
  ASSERT_NE(storedNext.fileIndex, FileRecoverUtilBase::kInvalidIndex);
  EXPECT_FALSE(cache.TakeSpaceShort());
  EXPECT_EQ(ReadBack(cache, storedFirst), first);
  EXPECT_EQ(ReadBack(cache, storedNext), next);

  // A disk full before the data file's header: told, and no headless file
  // is left behind to refuse the contents once there is room again.
  FileRecoverUtilBase fresh;
  fresh.SetFilePath(disk.path(), u"rkdata3.dat");
  fresh.SetSpaceQuery(plenty);
  const base::FilePath filler = disk.path().Append(std::string_view("filler"));
  {
    std::ofstream out(filler.value(), std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), block.size()))
      out.flush();
  }
  EXPECT_EQ(Store(&fresh, Content(1000, 4)).fileIndex, FileRecoverUtilBase::kInvalidIndex);
  EXPECT_TRUE(fresh.TakeSpaceShort());
  EXPECT_FALSE(base::PathExists(fresh.GetFilePath()));
  unlink(filler.value().c_str());
  const auto later = Content(1000, 5);
  const StoredContent storedLater = Store(&fresh, later);
  ASSERT_EQ(storedLater.fileIndex, FileRecoverUtilBase::kHeaderSize);
  EXPECT_EQ(ReadBack(fresh, storedLater), later);
}

}  // namespace
