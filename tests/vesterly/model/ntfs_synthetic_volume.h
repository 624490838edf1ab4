#ifndef TESTS_VESTERLY_MODEL_NTFS_SYNTHETIC_VOLUME_H_
#define TESTS_VESTERLY_MODEL_NTFS_SYNTHETIC_VOLUME_H_

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/at_exit.h"
#include "base/files/scoped_temp_dir.h"
#include "base/synchronization/waitable_event.h"
#include "common/byte_buffer.h"
#include "model/ContentCipher.h"
#include "model/FileSystemModelerFactory.h"
#include "model/NtfsFileSystemModeler.h"
#include "model/PartitionerManager.h"
#include "model/RestoreFileUtil.h"
#include "ntfs_test_records.h"
#include "ntfs_test_support.h"

// Small NTFS volumes laid out by hand, and a fixture that scans them as D:.
namespace ntfs_test {

constexpr uint32_t kSector = 512;
constexpr uint32_t kCluster = 4096;
constexpr uint32_t kRecord = 1024;
constexpr uint64_t kMftCluster = 4;
constexpr uint64_t kClusters = 160;

// A run list of runs {lcn, length} with two-byte offsets.
inline std::vector<uint8_t> Runs(const std::vector<std::pair<int64_t, uint8_t>>& runs) {
  std::vector<uint8_t> out;
  int64_t last = 0;
  for (const auto& [lcn, length] : runs) {
    int64_t delta = lcn - last;
    last = lcn;
    out.insert(out.end(), {0x21, length, static_cast<uint8_t>(delta),
                           static_cast<uint8_t>(delta >> 8)});
  }
  out.push_back(0);
  return out;
}

// A small NTFS volume laid out by hand: boot sector, MFT at cluster 4,
// file data from cluster 64.
class SyntheticVolume {
 public:
  explicit SyntheticVolume(uint32_t records = 64) : image_(kClusters * kCluster, 0) {
    uint8_t* b = image_.data();
    std::memcpy(b + 3, "NTFS    ", 8);
    Put(0x0B, 2, kSector);
    Put(0x0D, 1, kCluster / kSector);
    Put(0x28, 8, kClusters * (kCluster / kSector));
    Put(0x30, 8, kMftCluster);
    Put(0x40, 4, 0xF6);
    SetMftRecords(records);
  }

  void SetMftRecords(uint32_t records) {
    const uint8_t mftClusters = static_cast<uint8_t>((records * kRecord + kCluster - 1) / kCluster);
    RecordBuilder mft(kRecord, 0x0001);
    mft.FileName(u"$MFT", 5)
        .NonResident(0x80, Runs({{kMftCluster, mftClusters}}), uint64_t{records} * kRecord)
        .NonResident(0xB0, Runs({{2, 1}}), 8);
    SetRecord(0, mft.Build());
  }

  void SetRecord(uint64_t n, const std::vector<uint8_t>& record) {
    std::memcpy(image_.data() + kMftCluster * kCluster + n * kRecord, record.data(), kRecord);
  }
  // Fills cluster |c| with a pattern and returns it.
  std::vector<uint8_t> FillCluster(uint64_t c, uint8_t seed) {
    std::vector<uint8_t> bytes(kCluster);
    for (uint32_t i = 0; i < kCluster; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 3 + i / 7);
    std::memcpy(image_.data() + c * kCluster, bytes.data(), kCluster);
    return bytes;
  }
  void Put(size_t at, int width, uint64_t v) {
    for (int i = 0; i < width; ++i) image_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  uint8_t* raw() { return image_.data(); }
  // Puts |bytes| at the start of cluster |c|.
  void SetCluster(uint64_t c, const std::vector<uint8_t>& bytes) {
    std::memcpy(image_.data() + c * kCluster, bytes.data(), bytes.size());
  }
  // Cuts the image (the device) to |bytes|; the boot sector keeps its size.
  void Truncate(uint64_t bytes) { image_.resize(bytes); }

  bool Write(const base::FilePath& path) const {
    std::ofstream out(path.value(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image_.data()), image_.size());
    return static_cast<bool>(out);
  }
  uint64_t size() const { return image_.size(); }

 private:
  std::vector<uint8_t> image_;
};

// The stored content of a found file; empty when there is none.
inline std::vector<uint8_t> ContentOf(const RecoverFileInfo& info) {
  ByteBuffer data;
  if (!info.GetData(&data)) return {};
  return std::vector<uint8_t>(data.Data(), data.Data() + data.Size());
}

class NtfsModelerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    ContentCipher::Get()->LoadOrCreateKeyFile(temp_.GetPath());
    ASSERT_TRUE(RestoreFileUtil::GetInstance()->InitIn(temp_.GetPath(),
                                                       [] { return uint64_t{77}; }));
    volume_.SetName(u"D:");
    // Records are read before the controller puts a root in front of their
    // folders, to which their contents are bound: a volume without one.
    volume_.SetRootPath(u"");
    volume_.SetFileSystemType(kFileSystemNtfs);
  }

  // Puts |v| behind D:.
  void PutBehindD(const SyntheticVolume& v) {
    const base::FilePath image = temp_.GetPath().Append(std::string_view("ntfs.img"));
    EXPECT_TRUE(v.Write(image));
    EXPECT_TRUE(UseImageAsVolumeD(temp_.GetPath(), image, v.size()));
  }

  // Puts |v| behind D: and opens a reader on it (null when that fails).
  std::unique_ptr<AbstractFileSystemModeler> Open(const SyntheticVolume& v,
                                                  int32_t type = kFileSystemNtfs) {
    PutBehindD(v);
    volume_.SetFileSystemType(type);
    return std::unique_ptr<AbstractFileSystemModeler>(CreateFileSystemModeler(&volume_));
  }

  struct ScanResult {
    std::vector<std::unique_ptr<RecoverFileInfo>> files;
    std::vector<std::pair<double, int>> progress;
    int gatePasses = 0;
    int64_t count = 0;
  };

  ScanResult Scan(AbstractFileSystemModeler* reader, uint32_t stop = 0,
                  std::function<int64_t()> clock = nullptr, bool countGate = true,
                  base::WaitableEvent* gate = nullptr) {
    ScanResult r;
    auto* ntfs = static_cast<NtfsFileSystemModeler*>(reader);
    int64_t tick = 0;
    ntfs->SetClock(clock ? clock : [&tick] { return tick += 10000000; });
    if (countGate) {
      ntfs->SetPauseGate([&r](base::WaitableEvent* e) {
        EXPECT_NE(nullptr, e);
        ++r.gatePasses;
      });
    }
    stopFlag_.store(stop);
    base::WaitableEvent pause(false, true);
    r.count = reader->Scan(&volume_, &stopFlag_, gate ? gate : &pause,
                           [&r](RecoverFileInfo& info) { r.files.emplace_back(&info); },
                           [&r](double p, int s) { r.progress.emplace_back(p, s); });
    reader->Close();
    return r;
  }

  // Opens |v| as D: and scans it; nothing is found when it cannot be opened.
  ScanResult OpenAndScan(const SyntheticVolume& v) {
    auto reader = Open(v);
    EXPECT_TRUE(reader);
    return reader ? Scan(reader.get()) : ScanResult();
  }

  static std::map<std::u16string, const RecoverFileInfo*> ByName(const ScanResult& r) {
    std::map<std::u16string, const RecoverFileInfo*> byName;
    for (const auto& f : r.files) byName[f->fileName] = f.get();
    return byName;
  }

  base::ShadowingAtExitManager exitManager_;
  base::ScopedTempDir temp_;
  PartitionerInfo volume_;
  std::atomic<uint32_t> stopFlag_{0};  // the stop flag of Scan
};

// An NTFS reader of D: whose cluster reads are logged and can be made to
// fail.
class ProbedNtfsModeler : public NtfsFileSystemModeler {
 public:
  ProbedNtfsModeler()
      : NtfsFileSystemModeler(plat::CreateFile(u"\\\\.\\D:", plat::kGenericRead,
                                               plat::kFileShareRead | plat::kFileShareWrite)) {}

  int ReadClusters(uint64_t cluster, uint32_t count, uint8_t* buffer) override {
    reads.emplace_back(cluster, count);
    if (onRead) onRead(cluster, count);
    for (uint32_t i = 0; i < count; ++i)
      if (bad.count(cluster + i)) return 0;
    return NtfsFileSystemModeler::ReadClusters(cluster, count, buffer);
  }

  // Reads that touch clusters [first, first + count).
  int ReadsWithin(uint64_t first, uint64_t count) const {
    int n = 0;
    for (const auto& [cluster, length] : reads)
      if (cluster < first + count && cluster + length > first) ++n;
    return n;
  }

  std::set<uint64_t> bad;
  std::vector<std::pair<uint64_t, uint32_t>> reads;
  std::function<void(uint64_t cluster, uint32_t count)> onRead;
};

}  // namespace ntfs_test

#endif  // TESTS_VESTERLY_MODEL_NTFS_SYNTHETIC_VOLUME_H_
