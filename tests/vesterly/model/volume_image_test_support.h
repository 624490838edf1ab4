#ifndef TESTS_VESTERLY_MODEL_VOLUME_IMAGE_TEST_SUPPORT_H_
#define TESTS_VESTERLY_MODEL_VOLUME_IMAGE_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/files/scoped_temp_dir.h"
#include "base/strings/utf_string_conversions.h"
#include "base/synchronization/waitable_event.h"
#include "common/byte_buffer.h"
#include "model/AbstractFileSystemModeler.h"
#include "model/BaseFileSystemModeler.h"
#include "model/ContentCipher.h"
#include "model/FileSystemModelerFactory.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"
#include "ntfs_test_support.h"

// A volume image built byte by byte: |bytes| holds its start; the rest of
// its |size| reads as zeros.
struct VolumeImage {
  std::vector<uint8_t> bytes;
  uint64_t size = 0;

  void Put(uint64_t at, int width, uint64_t v) {
    if (bytes.size() < at + width) bytes.resize(at + width);
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  void PutBytes(uint64_t at, const std::vector<uint8_t>& data) {
    if (bytes.size() < at + data.size()) bytes.resize(at + data.size());
    std::copy(data.begin(), data.end(), bytes.begin() + at);
  }
  bool Write(const std::string& path) const {
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      if (!out) return false;
    }
    std::error_code error;
    std::filesystem::resize_file(path, std::max<uint64_t>(size, bytes.size()), error);
    return !error;
  }
};

// Bytes of a recognisable pattern.
inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
  return out;
}

// A reader of type R that counts the clusters read through it.
template <typename R>
class CountingReader : public R {
 public:
  using R::R;
  int ReadClusters(uint64_t cluster, uint32_t count, uint8_t* buffer) override {
    clustersRead += count;
    return R::ReadClusters(cluster, count, buffer);
  }
  uint64_t clustersRead = 0;
};

// Opens readers on images behind volume D: and scans them.
class VolumeImageTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    ContentCipher::Get()->LoadOrCreateKeyFile(temp_.GetPath());
    ASSERT_TRUE(RestoreFileUtil::GetInstance()->InitIn(temp_.GetPath(), [] { return uint64_t{9}; }));
    volume_.SetName(u"D:");
    // Records are read before the controller puts a root in front of their
    // folders, to which their contents are bound: a volume without one.
    volume_.SetRootPath(u"");
  }

  // A reader for |image| of file-system type |type|, or null.
  std::unique_ptr<AbstractFileSystemModeler> Open(const VolumeImage& image, int32_t type) {
    const base::FilePath path = temp_.GetPath().Append(std::string_view("volume.img"));
    EXPECT_TRUE(image.Write(path.value()));
    EXPECT_TRUE(UseImageAsVolumeD(temp_.GetPath(), path, std::max<uint64_t>(image.size, image.bytes.size())));
    volume_.SetFileSystemType(type);
    return std::unique_ptr<AbstractFileSystemModeler>(CreateFileSystemModeler(&volume_));
  }

  // A counting reader of type R for |image| of file-system type |type|,
  // kept in |*keep|; null when it cannot be opened.
  template <typename R>
  CountingReader<R>* OpenCounting(const VolumeImage& image, int32_t type,
                                  std::unique_ptr<AbstractFileSystemModeler>* keep) {
    if (!Open(image, type)) return nullptr;
    plat::HANDLE handle = plat::CreateFile(u"\\\\.\\D:", plat::kGenericRead,
                                           plat::kFileShareRead | plat::kFileShareWrite);
    if (handle == plat::INVALID_HANDLE_VALUE) return nullptr;
    auto reader = std::make_unique<CountingReader<R>>(handle);
    if (!reader->Open()) return nullptr;
    CountingReader<R>* counting = reader.get();
    *keep = std::move(reader);
    return counting;
  }

  // Scans with |reader| and closes it, counting the files found in
  // |*files| as they come and handing what it sends to |onProgress|.
  void ScanCountingFiles(AbstractFileSystemModeler* reader, size_t* files,
                         const ScanProgressCallback& onProgress) {
    std::atomic<uint32_t> stop{0};
    reader->Scan(
        &volume_, &stop, nullptr,
        [files](RecoverFileInfo& info) {
          delete &info;
          ++*files;
        },
        onProgress);
    reader->Close();
  }

  // Scans with |reader| and closes it; found files by path ('/' between
  // folders).
  std::map<std::string, std::unique_ptr<RecoverFileInfo>> Scan(AbstractFileSystemModeler* reader,
                                                               uint32_t stop = 0) {
    std::map<std::string, std::unique_ptr<RecoverFileInfo>> found;
    std::atomic<uint32_t> stopFlag{stop};
    reader->Scan(&volume_, &stopFlag, nullptr,
                 [&found](RecoverFileInfo& info) {
                   std::unique_ptr<RecoverFileInfo> owned(&info);
                   std::string path = base::UTF16ToUTF8(info.fileFullPath + info.fileName);
                   for (char& c : path)
                     if (c == '\\') c = '/';
                   EXPECT_EQ(0u, found.count(path)) << "reported twice: " << path;
                   found[path] = std::move(owned);
                 },
                 nullptr);
    reader->Close();
    return found;
  }

  // Scans with |reader| (closing it) and returns what it sent through the
  // progress callback. The clock moves one second with each file reported;
  // when |paused|, the pause gate is closed at the start and holds the scan
  // for 1000 seconds at its first pass.
  std::vector<std::pair<double, int>> ScanForProgress(BaseFileSystemModeler* reader,
                                                      bool paused = false) {
    std::vector<std::pair<double, int>> sent;
    int64_t now = 0;
    reader->SetClock([&now] { return now; });
    base::WaitableEvent gate(false, !paused);
    bool held = false;
    reader->SetPauseGate([&](base::WaitableEvent* e) {
      if (held || !paused) return;
      held = true;
      now += 1000 * 10000000LL;
      e->Signal();
    });
    std::atomic<uint32_t> stop{0};
    reader->Scan(
        &volume_, &stop, &gate,
        [&now](RecoverFileInfo& info) {
          delete &info;
          now += 10000000;
        },
        [&sent](double percent, int seconds) { sent.emplace_back(percent, seconds); });
    reader->Close();
    EXPECT_EQ(paused, held);
    return sent;
  }

  // |found| holds exactly the paths of |expected|, each with its size and
  // content.
  static void ExpectFiles(const std::map<std::string, std::unique_ptr<RecoverFileInfo>>& found,
                          const std::map<std::string, std::vector<uint8_t>>& expected) {
    std::vector<std::string> paths, wanted;
    for (const auto& [path, info] : found) paths.push_back(path);
    for (const auto& [path, bytes] : expected) wanted.push_back(path);
    EXPECT_EQ(wanted, paths);
    for (const auto& [path, bytes] : expected) {
      SCOPED_TRACE(path);
      auto it = found.find(path);
      if (it == found.end()) continue;
      EXPECT_EQ(static_cast<int64_t>(bytes.size()), it->second->dataSize);
      EXPECT_TRUE(ContentOf(*it->second) == bytes);
    }
  }

  static std::vector<uint8_t> ContentOf(const RecoverFileInfo& info) {
    ByteBuffer data;
    if (!info.GetData(&data)) return {};
    return std::vector<uint8_t>(data.Data(), data.Data() + data.Size());
  }

  base::ShadowingAtExitManager exitManager_;
  base::ScopedTempDir temp_;
  PartitionerInfo volume_;
};

#endif  // TESTS_VESTERLY_MODEL_VOLUME_IMAGE_TEST_SUPPORT_H_
