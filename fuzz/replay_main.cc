// Runs a fuzz target without libFuzzer: every file named on the command line
// (folders: every file in them), cut short at several lengths, and a fixed
// set of edge inputs. Each input is handed over in a copy that ends at an
// unreadable page. Exits non-zero when no input file was found.
#include <dirent.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

void CollectFiles(const std::string& path, std::vector<std::string>* files) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return;
  if (S_ISREG(st.st_mode)) {
    files->push_back(path);
    return;
  }
  if (!S_ISDIR(st.st_mode)) return;
  DIR* dir = opendir(path.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) CollectFiles(path + "/" + name, files);
}

// A copy of the input that ends where an unreadable page begins, so that a
// read past its end stops the program (with or without a sanitizer).
class GuardedCopy {
 public:
  explicit GuardedCopy(const Bytes& input) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    length_ = (input.size() + page - 1) / page * page + page;
    void* map = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) {
      perror("replay: mmap");
      abort();
    }
    base_ = static_cast<uint8_t*>(map);
    uint8_t* guard = base_ + length_ - page;
    if (mprotect(guard, page, PROT_NONE) != 0) {
      perror("replay: mprotect");
      abort();
    }
    data_ = guard - input.size();
    std::copy(input.begin(), input.end(), data_);
  }
  ~GuardedCopy() { munmap(base_, length_); }
  GuardedCopy(const GuardedCopy&) = delete;
  GuardedCopy& operator=(const GuardedCopy&) = delete;

  const uint8_t* data() const { return data_; }

 private:
  uint8_t* base_ = nullptr;
  size_t length_ = 0;
  uint8_t* data_ = nullptr;
};

bool Run(const Bytes& input, const std::string& what) {
  GuardedCopy copy(input);
  if (LLVMFuzzerTestOneInput(input.empty() ? nullptr : copy.data(), input.size()) != 0) {
    fprintf(stderr, "replay: %s was not accepted\n", what.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) CollectFiles(argv[i], &files);
  if (files.empty()) {
    fprintf(stderr, "replay: no input files\n");
    return 1;
  }

  int inputs = 0;
  int failed = 0;
  auto run = [&](const Bytes& input, const std::string& what) {
    ++inputs;
    if (!Run(input, what)) ++failed;
  };

  const Bytes edges[] = {
      Bytes(),          Bytes(1, 0x00),    Bytes(1, 0xFF),    Bytes(4, 0xFF),
      Bytes(8, 0x00),   Bytes(80, 0xFF),   Bytes(512, 0xFF),  Bytes(4096, 0x00),
      Bytes(4096, 0xFF),
  };
  for (const Bytes& edge : edges)
    run(edge, "edge input of " + std::to_string(edge.size()) + " bytes");

  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    const Bytes whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    run(whole, file);
    // Truncated forms: headers cut short and a missing last byte.
    std::set<size_t> cuts = {1, 4, 8, 16, 48, 100, whole.size() / 2};
    if (!whole.empty()) cuts.insert(whole.size() - 1);
    for (size_t cut : cuts) {
      if (cut >= whole.size()) continue;
      run(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)),
          file + " cut to " + std::to_string(cut) + " bytes");
    }
  }

  printf("%d passed, %d failed\n", inputs - failed, failed);
  return failed == 0 ? 0 : 1;
}
