// Packs a source file into the program's container format:
//   datlib_pack <input> <output>
// The payload is the input's bytes, scrambled with a fixed key byte.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/files/file_path.h"
#include "common/DatLibEncodeFileParam.h"
#include "common/DatLibFile.h"

namespace {

constexpr uint8_t kKey = 0x5A;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: datlib_pack <input> <output>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "datlib_pack: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string payload((std::istreambuf_iterator<char>(in)),
                      std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "datlib_pack: cannot read %s\n", argv[1]);
    return 1;
  }
  if (payload.empty()) {
    std::fprintf(stderr, "datlib_pack: %s is empty\n", argv[1]);
    return 1;
  }

  DatLibEncodeFileParam param(payload, 0, 0, 0, 0, kKey);
  DatLibWriteRecord record;
  param.BuildWriterParams(&record);
  if (!DatLibEncodeFile(base::FilePath(argv[2]), record)) {
    std::fprintf(stderr, "datlib_pack: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
