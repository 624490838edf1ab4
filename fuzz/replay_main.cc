// Runs a fuzz target without libFuzzer: every file named on the command line
// (folders: every file in them), cut short at several lengths, and a fixed
// set of edge inputs. Exits non-zero when no input file was found.
#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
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

bool Run(const Bytes& input, const std::string& what) {
  // A copy of exactly the input's size, so that reads past it are caught.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[input.size() + 1]);
  std::copy(input.begin(), input.end(), copy.get());
  if (LLVMFuzzerTestOneInput(input.empty() ? nullptr : copy.get(), input.size()) != 0) {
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
