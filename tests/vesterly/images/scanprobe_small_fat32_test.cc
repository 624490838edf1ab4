// End to end: a FAT32 volume with fewer clusters than FAT32 usually has
// (mkfs.fat -F 32 -s 8 on 64 MiB: 16,348 clusters), as the disk list calls
// it. mtools refuses to write it, so its files are written here, then
// deleted as a FAT driver deletes them; scanprobe must find and restore
// them as the Sleuth Kit reads them.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/files/scoped_temp_dir.h"
#include "gtest/gtest.h"
#include "tests/support/file_digest.h"
#include "tests/support/json_object.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_environment.h"

namespace {

namespace fs = std::filesystem;

// Reads |width| bytes at |at| with the lowest byte first, as FAT stores its numbers; |width| may
// be at most 4 to fit the result. The bytes 00 02 at 0x0B give 0x0200, 512 bytes per sector.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int width) {
  uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= uint32_t{b[at + i]} << (8 * i);
  return v;
}
void PutLe(std::vector<uint8_t>* b, size_t at, int width, uint32_t v) {
  for (int i = 0; i < width; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes files and folders into a FAT32 image held in memory.
class Fat32Writer {
 public:
  // Takes the geometry from the boot sector: the FAT copies start after the reserved sectors, and
  // the data area starts after the last copy. The 32-bit FAT size at 0x24 and the root cluster at
  // 0x2C exist on FAT32 only, so the caller must check the layout first.
  explicit Fat32Writer(std::vector<uint8_t> image) : image_(std::move(image)) {
    bytesPerSector_ = Le(image_, 0x0B, 2);
    clusterBytes_ = bytesPerSector_ * image_[0x0D];
    fatAt_ = size_t{Le(image_, 0x0E, 2)} * bytesPerSector_;
    fatBytes_ = size_t{Le(image_, 0x24, 4)} * bytesPerSector_;
    fats_ = image_[0x10];
    dataAt_ = fatAt_ + fats_ * fatBytes_;
    root_ = Le(image_, 0x2C, 4);
  }

  uint32_t root() const { return root_; }
  uint32_t cluster_bytes() const { return clusterBytes_; }
  const std::vector<uint8_t>& image() const { return image_; }

  // A file or folder named |name| (short name |name11|) in folder |parent|
  // with |content| (folders: none, one cluster of entries). Returns where
  // its entries lie and its first cluster.
  struct Made {
    // Byte offsets in the image: the long-name pieces in disk order, then the short entry.
    // Delete() needs each of them.
    std::vector<size_t> entries;
    std::vector<uint32_t> clusters;
  };
  Made Add(uint32_t parent, const std::u16string& name, const std::string& name11,
           const std::string& content, bool folder) {
    Made made;
    // Rounds up to whole clusters: with 4096-byte clusters, 4101 bytes take 2. A folder takes one
    // cluster whatever |content| is.
    const uint64_t count = folder ? 1 : (content.size() + clusterBytes_ - 1) / clusterBytes_;
    // Numbers are handed out in rising order and not reused after Delete(), so a file's clusters
    // are consecutive and later files leave deleted content intact.
    for (uint64_t i = 0; i < count; ++i) made.clusters.push_back(next_++);
    // Each cluster's FAT entry names the next one, and the last holds the end-of-chain mark.
    for (size_t i = 0; i < made.clusters.size(); ++i)
      SetFat(made.clusters[i], i + 1 < made.clusters.size() ? made.clusters[i + 1] : 0x0FFFFFFF);
    const uint32_t first = made.clusters.empty() ? 0 : made.clusters[0];
    std::copy(content.begin(), content.end(), image_.begin() + ClusterAt(first));
    if (folder) {
      size_t at = ClusterAt(first);
      // A folder starts with entries for itself and its parent. By FAT convention a parent that is
      // the root is written as cluster 0, not as its real number.
      Short(at, ".          ", 0x10, first, 0);
      Short(at + 32, "..         ", 0x10, parent == root_ ? 0 : parent, 0);
    }
    // Long-name pieces, last part first, then the short entry.
    uint8_t sum = 0;
    // The checksum of the 11 short-name bytes: rotate right by one bit, then add the next byte.
    // Every long-name piece carries it, which ties the pieces to their short entry.
    for (char c : name11) sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + static_cast<uint8_t>(c));
    std::u16string chars = name;
    // The name is ended by a zero and filled with 0xFFFF to whole pieces of 13 characters. "Kept
    // notes.txt" has 14 characters, 15 with the zero, and so becomes 26 in two pieces.
    chars.push_back(0);
    while (chars.size() % 13) chars.push_back(0xFFFF);
    const int pieces = static_cast<int>(chars.size() / 13);
    // Where the 13 UTF-16 characters lie in a 32-byte entry: groups of 5, 6 and 2, placed around
    // the attribute, checksum and cluster fields.
    static const int kOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    for (int k = pieces; k >= 1; --k) {
      const size_t at = FreeEntry(parent);
      // Pieces count from 1, and 0x40 marks the last part of the name, which comes first on disk:
      // two pieces get 0x42, then 0x01. The nonzero byte also makes the slot taken for the next
      // FreeEntry().
      image_[at] = static_cast<uint8_t>(k | (k == pieces ? 0x40 : 0));
      image_[at + 0x0B] = 0x0F;
      image_[at + 0x0D] = sum;
      for (int i = 0; i < 13; ++i) PutLe(&image_, at + kOffsets[i], 2, chars[(k - 1) * 13 + i]);
      made.entries.push_back(at);
    }
    const size_t at = FreeEntry(parent);
    Short(at, name11, folder ? 0x10 : 0x20, first, folder ? 0 : static_cast<uint32_t>(content.size()));
    made.entries.push_back(at);
    return made;
  }

  // Deletes as a FAT driver does: every entry marked, the chain freed.
  void Delete(const Made& made) {
    // Just the first byte of each entry changes. Start cluster, size and the name's other
    // characters stay behind, and a recovery can work from them.
    for (size_t at : made.entries) image_[at] = 0xE5;
    // With the chain zeroed, a reader knows the first cluster and the size but no longer the
    // clusters between. The content itself is left in place.
    for (uint32_t c : made.clusters) SetFat(c, 0);
  }

 private:
  // Cluster numbers start at 2, so cluster 2 is the first of the data area.
  size_t ClusterAt(uint32_t c) const { return dataAt_ + size_t{c - 2} * clusterBytes_; }
  // Writes every FAT copy, so the copies stay equal.
  void SetFat(uint32_t n, uint32_t v) {
    for (int i = 0; i < fats_; ++i) PutLe(&image_, fatAt_ + i * fatBytes_ + n * 4, 4, v);
  }
  // Finds the first slot whose first byte is 0, within the folder's first cluster. Deleted slots
  // hold 0xE5 and are passed over, so later files don't overwrite the entries to be found. A new
  // folder's cluster must therefore be zeros.
  size_t FreeEntry(uint32_t folder) {
    for (size_t at = ClusterAt(folder); at < ClusterAt(folder) + clusterBytes_; at += 32)
      if (image_[at] == 0) return at;
    ADD_FAILURE() << "folder full";
    return ClusterAt(folder);
  }
  void Short(size_t at, const std::string& name11, uint8_t attr, uint32_t first, uint32_t size) {
    std::copy(name11.begin(), name11.end(), image_.begin() + at);
    image_[at + 0x0B] = attr;
    // The first cluster is stored in two halves, the high 16 bits at 0x14 and the low ones at
    // 0x1A.
    PutLe(&image_, at + 0x14, 2, first >> 16);
    PutLe(&image_, at + 0x1A, 2, first & 0xFFFF);
    PutLe(&image_, at + 0x1C, 4, size);
    PutLe(&image_, at + 0x16, 4, 0x526428C4);  // 2021-03-04 05:06:08
  }

  std::vector<uint8_t> image_;
  uint32_t bytesPerSector_ = 0, clusterBytes_ = 0;
  size_t fatAt_ = 0, fatBytes_ = 0, dataAt_ = 0;
  int fats_ = 0;
  uint32_t root_ = 0;
  // mkfs.fat puts the root folder in cluster 2, so the first free cluster is 3.
  uint32_t next_ = 3;
};

// Repeatable content that differs by |seed|. The i / 509 term breaks the 256-byte period of i *
// 13, so swapped or repeated sectors change the hash.
std::string Bytes(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 13 + i / 509);
  return s;
}

TEST(ScanProbeSmallFat32Test, FindsAndRestoresTheDeletedFiles) {
  base::ScopedTempDir temp;
  ASSERT_TRUE(temp.CreateUniqueTempDir());
  const fs::path work(temp.GetPath().value());
  const fs::path image = work / "fat32.img";
  { std::ofstream(image).close(); }
  // Growing the file fills it with zeros, which FreeEntry() relies on in new folders.
  fs::resize_file(image, 64 << 20);
  if (test_support::RunProgram({"mkfs.fat", "-F", "32", "-s", "8", "-S", "512", image.string()},
                               nullptr, test_support::StandardError::kDiscard) != 0)
    GTEST_SKIP() << "mkfs.fat is not available";
  std::vector<uint8_t> bytes(fs::file_size(image));
  {
    std::ifstream in(image, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // FAT12 and FAT16 keep their FAT size in these two bytes; FAT32 has 0 here and uses the field at
  // 0x24.
  ASSERT_EQ(0u, Le(bytes, 0x16, 2)) << "not the FAT32 layout";

  Fat32Writer fat(std::move(bytes));
  // Deleted files by name with their content; one lies between live ones.
  std::map<std::string, std::string> deleted;
  // Ends 100 bytes before the end of its third cluster, so a restore that ignores the size gives
  // too much.
  const std::string photo = Bytes(3 * fat.cluster_bytes() - 100, 1);
  fat.Delete(fat.Add(fat.root(), u"Small volume photo.jpg", "SMALLV~1JPG", photo, false));
  deleted["Small volume photo.jpg"] = photo;
  fat.Add(fat.root(), u"Kept notes.txt", "KEPTNO~1TXT", Bytes(700, 2), false);
  const auto trip = fat.Add(fat.root(), u"Trip to the sea", "TRIPTO~1   ", "", true);
  const std::string day = Bytes(fat.cluster_bytes() + 5, 3);
  fat.Delete(fat.Add(trip.clusters[0], u"Day one notes.txt", "DAYONE~1TXT", day, false));
  deleted["Trip to the sea/Day one notes.txt"] = day;
  const auto old = fat.Add(fat.root(), u"Old letters", "OLDLET~1   ", "", true);
  const std::string letter = Bytes(1234, 4);
  // The letter sits in a folder that is deleted too, so its path can be had only through another
  // deleted entry.
  const auto inner = fat.Add(old.clusters[0], u"Letter to a friend.txt", "LETTER~1TXT", letter, false);
  fat.Delete(inner);
  fat.Delete(old);
  deleted["Old letters/Letter to a friend.txt"] = letter;
  {
    std::ofstream out(image, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(fat.image().data()),
              static_cast<std::streamsize>(fat.image().size()));
    ASSERT_TRUE(out.good());
  }

  {
    std::ofstream machine(work / "machine.ini");
    machine << "[machine]\n[drive 0]\nimage = fat32.img\n[volume D]\nextent = 0 0 "
            << fs::file_size(image) << "\n";
  }
  const fs::path probe = fs::read_symlink("/proc/self/exe").parent_path() / "scanprobe";
  ASSERT_TRUE(fs::exists(probe)) << probe;
  const fs::path restored = work / "restored";
  fs::create_directories(restored);
  std::string output;
  {
    test_support::ScopedUnsetEnvironment environment({"VESTERLY_MACHINE"});
    setenv("VESTERLY_MACHINE", (work / "machine.ini").c_str(), 1);
    ASSERT_EQ(0, test_support::RunProgram(
                     {probe.string(), "--volume", "D:", "--restore", restored.string()}, &output));
  }

  // Reported files by path ('/' between folders), and restore results.
  std::map<std::string, std::string> found;  // path -> sha256
  std::map<std::string, int> results;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    test_support::JsonObject object;
    ASSERT_TRUE(test_support::ParseJsonLine(line, &object)) << line;
    if (object.count("restored")) {
      results[object["restored"]] = std::stoi(object["result"]);
      continue;
    }
    std::string path = object["path"].substr(3) + object["name"];
    for (char& c : path)
      if (c == '\\') c = '/';
    found[path] = object["sha256"];
  }
  // The folders, and the deleted files with their content, restored.
  EXPECT_EQ(1u, found.count("Trip to the sea"));
  EXPECT_EQ(1u, found.count("Old letters"));
  // Three deleted files and two folders; the live "Kept notes.txt" would make the count too high.
  EXPECT_EQ(deleted.size() + 2, found.size());
  for (const auto& [path, content] : deleted) {
    SCOPED_TRACE(path);
    ASSERT_EQ(1u, found.count(path));
    EXPECT_EQ(test_support::Sha256(content), found[path]);
    const std::string name = fs::path(path).filename().string();
    // Restored files lie directly in the target folder, so results and files are looked up by name
    // without the path.
    ASSERT_EQ(1u, results.count(name));
    EXPECT_EQ(0, results[name]);
    EXPECT_EQ(content, test_support::ReadAll(restored / name));
  }

  // The Sleuth Kit, told the type, sees the same deleted files.
  std::string listing;
  if (test_support::RunProgram({"fls", "-f", "fat32", "-r", "-d", "-p", image.string()},
                               &listing) != 0)
    GTEST_SKIP() << "the Sleuth Kit (fls) is not available";
  size_t compared = 0;
  std::istringstream entries(listing);
  for (std::string line; std::getline(entries, line);) {
    const size_t tab = line.find('\t');
    // Keeps deleted regular files, whose lines read "r/r * 123:", a tab and the path. Folders have
    // another type and are skipped.
    if (tab == std::string::npos || line.rfind("r/r * ", 0) != 0) continue;
    SCOPED_TRACE(line);
    const std::string path = line.substr(tab + 1);
    ASSERT_EQ(1u, found.count(path));
    // Cuts the six characters before the number and everything from the colon on, leaving the
    // metadata address icat takes.
    std::string meta = line.substr(6);
    meta = meta.substr(0, meta.find(':'));
    std::string content;
    ASSERT_EQ(0, test_support::RunProgram({"icat", "-f", "fat32", image.string(), meta}, &content));
    EXPECT_EQ(test_support::Sha256(content), found[path]);
    ++compared;
  }
  // Without this count, a listing with no matching line would pass unnoticed.
  EXPECT_EQ(deleted.size(), compared);
}

}  // namespace
