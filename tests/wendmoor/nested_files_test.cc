// Files found inside others: which of them are reported when an outer one
// turns out cut short, and how much work deciding that takes.
#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "wendmoor/carver/carver.h"
#include "wendmoor/carver/found_files.h"

namespace wendmoor {
namespace {

using Bytes = std::vector<uint8_t>;

// A WAV file of |length| bytes (even, at least 44) at sector |sector|.
struct Wav {
  uint64_t sector;
  uint32_t length;
  uint16_t tag;  // 0x55: MP3 frames, may hold files; 1: plain samples
};

uint64_t OffsetOf(const Wav& wav) { return wav.sector * kSectorSize; }

void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The headers of |files| on zeros; each header lies in the data of the
// files around it.
Bytes Volume(const std::vector<Wav>& files) {
  uint64_t end = 0;
  for (const Wav& w : files) end = std::max(end, OffsetOf(w) + w.length);
  Bytes v((end + 2 * kSectorSize - 1) / kSectorSize * kSectorSize, 0);
  for (const Wav& w : files) {
    const size_t at = static_cast<size_t>(OffsetOf(w));
    std::memcpy(&v[at], "RIFF\0\0\0\0WAVEfmt \x10\0\0\0", 20);
    Put32(v, at + 4, w.length - 8);
    Put16(v, at + 20, w.tag);
    Put16(v, at + 22, 1);
    Put32(v, at + 24, 8000);
    Put32(v, at + 28, 1000);
    Put16(v, at + 32, 1);
    std::memcpy(&v[at + 36], "data", 4);
    Put32(v, at + 40, w.length - 44);
  }
  return v;
}

// File i at sector i ends 2 bytes before file i-1; all |count| of them end
// past sector |count|.
std::vector<Wav> NestedChain(size_t count) {
  std::vector<Wav> files;
  const uint64_t end = count * (kSectorSize + 2) + 256;
  for (size_t i = 0; i < count; ++i)
    files.push_back({i, static_cast<uint32_t>(end - 2 * i - i * kSectorSize), 0x55});
  return files;
}

std::string Describe(const std::vector<std::pair<uint64_t, size_t>>& found) {
  std::ostringstream text;
  for (const auto& f : found) text << " [" << f.first << " " << f.second << "]";
  return text.str();
}

TEST(NestedFilesTest, OnlyTheFilesNotCutShortAreReported) {
  constexpr size_t kChain = 300;
  const uint64_t chainEnd = NestedChain(kChain)[0].length;
  const auto chainAnd = [&](std::vector<Wav> more) {
    std::vector<Wav> files = NestedChain(kChain);
    files.insert(files.end(), more.begin(), more.end());
    return files;
  };
  // A file at sector kChain ending |past| bytes past the file |k| of the chain.
  const auto after = [&](size_t k, uint32_t past) {
    const uint64_t end = chainEnd - 2 * k + past;
    return Wav{kChain, static_cast<uint32_t>(end - kChain * kSectorSize), 0x55};
  };
  const struct {
    const char* what;
    std::vector<Wav> files;
    std::vector<size_t> reported;  // indices into |files|
  } cases[] = {
      {"a chain", NestedChain(kChain), {0}},
      {"a chain and a file past all of it", chainAnd({after(0, 512)}), {kChain}},
      {"a chain and a file past its inner half", chainAnd({after(kChain / 2, 2)}), {0}},
      {"two files and one inside the first, in a file cut short",
       {{0, 10 * 512, 0x55}, {1, 2 * 512, 0x55}, {2, 100, 0x55}, {4, 2 * 512, 0x55},
        {7, 8 * 512, 0x55}},
       {1, 3, 4}},
      {"a file ending where the file it starts in ends", {{0, 4 * 512, 0x55}, {1, 3 * 512, 0x55}},
       {1}},
      {"a file inside plain samples", {{0, 4 * 512, 1}, {1, 512, 0x55}}, {1}},
      {"a file after plain samples", {{0, 2 * 512, 1}, {2, 512, 0x55}}, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySource source(Volume(c.files));
    std::vector<std::pair<uint64_t, size_t>> found;
    Carver().Run(&source, nullptr,
                 [&](uint64_t offset, const std::string& ext, const uint8_t*, size_t length) {
                   EXPECT_EQ(ext, "wav");
                   found.emplace_back(offset, length);
                 });
    std::vector<std::pair<uint64_t, size_t>> expected;
    for (size_t i : c.reported)
      expected.emplace_back(OffsetOf(c.files[i]), c.files[i].length);
    EXPECT_EQ(found, expected) << Describe(found);
  }
}

// A chain of |kChain| files as the scan finds them, then a file past all of
// them, fed to |files| directly.
class NestedChainTest : public ::testing::Test {
 protected:
  static constexpr size_t kChain = 4096;

  NestedChainTest() : chain_(NestedChain(kChain)) {
    const uint64_t end = chain_[0].length + kSectorSize;
    past_ = {kChain, static_cast<uint32_t>(end - kChain * kSectorSize), 0x55};
    source_ = std::make_unique<MemorySource>(Bytes(end, 0));
  }

  static void Feed(FoundFiles& files, const Wav& wav) {
    files.Reached(OffsetOf(wav));
    files.Found(OffsetOf(wav), Carved{wav.length, "wav", wav.tag != 1});
  }

  std::vector<Wav> chain_;
  Wav past_;
  std::unique_ptr<MemorySource> source_;
};

TEST_F(NestedChainTest, AFilePastTheChainIsDecidedInWorkOfTheChainsLength) {
  std::vector<uint64_t> offsets;
  Reporter reporter(source_.get(), nullptr,
                    [&](uint64_t offset, const std::string&, const uint8_t*, size_t length) {
                      EXPECT_EQ(length, past_.length);
                      offsets.push_back(offset);
                    });
  FoundFiles files(&reporter);
  for (const Wav& wav : chain_) Feed(files, wav);
  Feed(files, past_);
  files.Finish();
  EXPECT_EQ(reporter.Finish(), 1u);
  EXPECT_EQ(offsets, std::vector<uint64_t>{OffsetOf(past_)});
  // A few steps per file, not one per file inside each dropped one.
  EXPECT_LE(files.steps(), 4 * (kChain + 1));
}

TEST_F(NestedChainTest, AStopEndsTheWorkOnTheChain) {
  uint32_t stop = 0;
  size_t calls = 0;
  Reporter reporter(source_.get(), &stop,
                    [&](uint64_t, const std::string&, const uint8_t*, size_t) { ++calls; });
  FoundFiles files(&reporter, &stop);
  for (const Wav& wav : chain_) Feed(files, wav);
  const size_t before = files.steps();
  __atomic_store_n(&stop, 1u, __ATOMIC_RELAXED);
  Feed(files, past_);
  EXPECT_LE(files.steps() - before, 1u);
  EXPECT_EQ(reporter.Finish(), 0u);
  EXPECT_EQ(calls, 0u);
}

}  // namespace
}  // namespace wendmoor
