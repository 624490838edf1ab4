// The deep-scan reader against a stand-in engine: loading from the program
// folder, the records made from the engine's callbacks, and the factory.
#include "model/DeepFileSystemModeler.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/at_exit.h"
#include "base/base_paths.h"
#include "base/files/file_path.h"
#include "base/files/scoped_temp_dir.h"
#include "base/native_library.h"
#include "base/path_service.h"
#include "base/synchronization/waitable_event.h"
#include "common/byte_buffer.h"
#include "gtest/gtest.h"
#include "model/ContentCipher.h"
#include "model/FileSystemModelerFactory.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"

namespace {

// Polls |done| until it holds or a generous deadline passes.
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class DeepModelerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    ContentCipher::Get()->LoadOrCreateKeyFile(temp_.GetPath());
    ASSERT_TRUE(RestoreFileUtil::GetInstance()->InitIn(temp_.GetPath(),
                                                       [] { return uint64_t{777}; }));
    volume_.SetName(u"D:");
    // Records are read before the controller puts a root in front of their
    // folders, to which their contents are bound: a volume without one.
    volume_.SetRootPath(u"");
  }

  // Runs one deep scan of |volume_| with the stand-in engine as the program
  // folder's engine; returns the records it reported.
  std::vector<std::unique_ptr<RecoverFileInfo>> ScanWithFakeEngine(uint32_t stop = 0) {
    base::ScopedPathOverride exe(base::DIR_EXE, base::FilePath(FAKE_ENGINE_DIR));
    std::unique_ptr<AbstractFileSystemModeler> reader(CreateModeler(1, &volume_));
    std::vector<std::unique_ptr<RecoverFileInfo>> files;
    if (!reader) return files;
    EXPECT_STREQ("DeepFileSystemModeler", reader->GetClassName());
    std::atomic<uint32_t> stopFlag{stop};
    EXPECT_EQ(1, reader->Scan(&volume_, &stopFlag, nullptr,
                              [&](RecoverFileInfo& f) { files.emplace_back(&f); }, nullptr));
    reader->Close();
    return files;
  }

  template <typename T>
  T Fake(const char* name) {
    base::NativeLibrary lib = base::LoadNativeLibrary(
        base::FilePath(FAKE_ENGINE_DIR).Append(base::GetNativeLibraryName("Wendmoor")), nullptr);
    return reinterpret_cast<T>(base::GetFunctionPointerFromNativeLibrary(lib, name));
  }

  base::ShadowingAtExitManager exitManager_;
  base::ScopedTempDir temp_;
  PartitionerInfo volume_;
};

TEST_F(DeepModelerTest, RecordsFromTheEngineCallbacks) {
  const auto files = ScanWithFakeEngine();
  EXPECT_STREQ("D:", Fake<const char* (*)()>("FakeVolumeSeen")());
  EXPECT_EQ(0u, Fake<uint32_t (*)()>("FakeStopSeen")());

  struct Expected {
    std::u16string name;
    std::u16string ext;
  };
  // No record for a length of 0 or less, a missing name or content, or a
  // name with nothing usable left; names are reduced to bare names.
  const std::vector<Expected> expected = {
      {u"f2048.jpg", u".jpg"}, {u"evil.txt", u".txt"}, {u"win.doc", u".doc"},
      {u"ctlname.pdf", u".pdf"}, {u"noext", u""},      {u"a.b.c", u".c"}};
  ASSERT_EQ(expected.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const RecoverFileInfo& f = *files[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].name, f.fileName);
    EXPECT_EQ(expected[i].ext, f.fileExt);
    EXPECT_TRUE(f.fileFullPath.empty());
    EXPECT_EQ(0u, f.creationTime);
    EXPECT_EQ(0u, f.lastWriteTime);
    EXPECT_EQ(14, f.dataSize);
    EXPECT_EQ(14, f.allocatedSize);
    ByteBuffer data;
    ASSERT_TRUE(f.GetData(&data));
    EXPECT_EQ("carved content",
              std::string(reinterpret_cast<const char*>(data.Data()), data.Size()));
  }

  // Stored contents are extracted like those of the other readers.
  std::unique_ptr<AbstractFileSystemModeler> reader(CreateModeler(1, &volume_));
  ASSERT_TRUE(reader);
  const base::FilePath target = temp_.GetPath().Append("restored.jpg");
  EXPECT_EQ(0, reader->Extract(files[0].get(), target.AsUTF16(), nullptr, nullptr));
  EXPECT_EQ(-1, reader->Extract(files[0].get(), target.AsUTF16(), nullptr, nullptr));
}

TEST_F(DeepModelerTest, EachVolumeLoadsAndInitialisesTheEngineAgain) {
  ScanWithFakeEngine();
  const int before = Fake<int (*)()>("FakeInitializeCount")();
  ScanWithFakeEngine();
  ScanWithFakeEngine();
  EXPECT_EQ(before + 2, Fake<int (*)()>("FakeInitializeCount")());
}

TEST_F(DeepModelerTest, TheEngineSeesTheStopFlag) {
  EXPECT_TRUE(ScanWithFakeEngine(1).empty());
  EXPECT_EQ(1u, Fake<uint32_t (*)()>("FakeStopSeen")());
}

TEST_F(DeepModelerTest, APausedScanHoldsTheEngineUntilResumed) {
  base::ScopedPathOverride exe(base::DIR_EXE, base::FilePath(FAKE_ENGINE_DIR));
  std::unique_ptr<AbstractFileSystemModeler> reader(CreateModeler(1, &volume_));
  ASSERT_TRUE(reader);
  auto gateCalls = Fake<int (*)()>("FakePauseCalls");
  ASSERT_TRUE(gateCalls);
  const int before = gateCalls();
  // Paused as the scan controller pauses: the automatic event is reset.
  base::WaitableEvent pause(base::WaitableEvent::ResetPolicy::AUTOMATIC,
                            base::WaitableEvent::InitialState::NOT_SIGNALED);
  std::atomic<uint32_t> stop{0};
  std::atomic<int> reported{0};
  std::vector<std::unique_ptr<RecoverFileInfo>> files;
  std::thread scan([&] {
    reader->Scan(&volume_, &stop, &pause, [&](RecoverFileInfo& f) {
      files.emplace_back(&f);
      ++reported;
    }, nullptr);
  });
  // The engine waits in the gate before its first file, and nothing comes.
  const bool held = WaitFor([&] { return gateCalls() > before; });
  EXPECT_TRUE(held);
  EXPECT_EQ(0, reported.load());
  pause.Signal();
  scan.join();
  reader->Close();
  EXPECT_EQ(6, reported.load());
  // One pass of the gate per file the engine offered, the gate open after.
  EXPECT_EQ(before + 12, gateCalls());
  EXPECT_TRUE(pause.IsSignaled());
}

// What a deep scan with the stand-in engine sends through the progress
// callback; every reading of the clock advances it by one second, and
// |whilePaused| runs while the scan is held in the closed pause gate.
struct ProgressRun {
  std::vector<std::pair<double, int>> sent;
  size_t files = 0;
};

class DeepProgressTest : public DeepModelerTest {
 protected:
  ProgressRun Run(const char* engineDir, bool startPaused = false,
                  const std::function<void()>& whilePaused = nullptr) {
    ProgressRun run;
    base::ScopedPathOverride exe(base::DIR_EXE, base::FilePath(engineDir));
    std::unique_ptr<AbstractFileSystemModeler> reader(CreateModeler(1, &volume_));
    if (!reader) {
      ADD_FAILURE() << "no engine in " << engineDir;
      return run;
    }
    static_cast<DeepFileSystemModeler*>(reader.get())->SetClock([this] {
      ++readings_;
      return now_.fetch_add(10000000) + 10000000;
    });
    base::WaitableEvent pause(base::WaitableEvent::ResetPolicy::AUTOMATIC,
                              startPaused ? base::WaitableEvent::InitialState::NOT_SIGNALED
                                          : base::WaitableEvent::InitialState::SIGNALED);
    std::atomic<uint32_t> stop{0};
    std::vector<std::unique_ptr<RecoverFileInfo>> files;
    std::thread scan([&] {
      reader->Scan(&volume_, &stop, &pause,
                   [&](RecoverFileInfo& f) { files.emplace_back(&f); },
                   [&](double percent, int seconds) { run.sent.emplace_back(percent, seconds); });
    });
    if (startPaused) {
      // Held in the gate once the clock was read at the start and on
      // entering the wait.
      EXPECT_TRUE(WaitFor([&] { return readings_.load() >= 2; }));
      if (whilePaused) whilePaused();
      pause.Signal();
    }
    scan.join();
    reader->Close();
    run.files = files.size();
    return run;
  }

  std::atomic<int64_t> now_{0};
  std::atomic<int> readings_{0};
};

TEST_F(DeepProgressTest, TheShareOfTheVolumeReadAndTheTimeLeftReachOneHundred) {
  const ProgressRun run = Run(FAKE_ENGINE_DIR);
  EXPECT_EQ(6u, run.files);
  // The engine tells 1000 more bytes of 12000 after each of its 12 files, one
  // second apart: 1000 bytes a second, (12 - k) seconds left after file k.
  // Having read all, the engine has not ended yet: 100 comes at its end.
  ASSERT_EQ(13u, run.sent.size());
  for (size_t k = 1; k <= 12; ++k) {
    SCOPED_TRACE(k);
    EXPECT_DOUBLE_EQ(std::min(k * 1000 * 100.0 / 12000, ScanProgressMeter::kMostBeforeEnd),
                     run.sent[k - 1].first);
    EXPECT_EQ(static_cast<int>(12 - k), run.sent[k - 1].second);
  }
  EXPECT_EQ(std::make_pair(100.0, 0), run.sent.back());
}

TEST_F(DeepProgressTest, APauseIsNotCountedAsRunningTime) {
  // 1000 seconds pass while the scan is held before its first file.
  const ProgressRun run = Run(FAKE_ENGINE_DIR, true, [this] { now_ += 1000 * 10000000LL; });
  EXPECT_EQ(6u, run.files);
  ASSERT_EQ(13u, run.sent.size());
  // Running time after file k: k + 1 seconds (the second read on entering
  // the wait counts); the 1000 seconds held do not.
  for (size_t k = 1; k < run.sent.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(static_cast<int>((12 - k) * (k + 1) / k), run.sent[k - 1].second);
  }
  EXPECT_EQ(std::make_pair(100.0, 0), run.sent.back());
}

TEST_F(DeepProgressTest, AnEngineWithoutProgressStillScansAndEndsAtOneHundred) {
  const ProgressRun run = Run(PLAIN_FAKE_ENGINE_DIR);
  EXPECT_EQ(6u, run.files);
  ASSERT_EQ(1u, run.sent.size());
  EXPECT_EQ(std::make_pair(100.0, 0), run.sent[0]);
}

TEST_F(DeepModelerTest, WithoutTheEngineNothingIsReported) {
  base::ScopedTempDir empty;
  ASSERT_TRUE(empty.CreateUniqueTempDir());
  base::ScopedPathOverride exe(base::DIR_EXE, empty.GetPath());
  DeepFileSystemModeler reader(&volume_);
  EXPECT_EQ(-1, reader.Open());
  std::atomic<uint32_t> stop{0};
  int reported = 0;
  EXPECT_EQ(0, reader.Scan(&volume_, &stop, nullptr, [&](RecoverFileInfo& f) {
    delete &f;
    ++reported;
  }, nullptr));
  EXPECT_EQ(0, reported);
  EXPECT_EQ(0, reader.Scan(nullptr, &stop, nullptr, nullptr, nullptr));
}

TEST(DeepModelerNameTest, BareNames) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"f1.jpg", "f1.jpg"},  {"a/b/c.png", "c.png"}, {"a\\b\\c.png", "c.png"},
               {"..", ""},            {".", ""},             {"x/..", ""},
               {"", ""},              {"tab\tname", "tabname"}, {"\x7F" "del", "del"}};
  for (const auto& c : cases) EXPECT_EQ(c.out, DeepFileSystemModeler::BareName(c.in)) << c.in;
  EXPECT_EQ("", DeepFileSystemModeler::BareName(nullptr));
  EXPECT_EQ(255u, DeepFileSystemModeler::BareName(std::string(400, 'n').c_str()).size());
}

}  // namespace
