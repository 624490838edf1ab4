// Packs a skin folder into a zip archive, reproducibly:
//   skin_pack <skin folder> <archive.zip>
// Every regular file below the folder becomes an entry named by its path
// relative to the folder ('/' separators), in byte order of the names, with
// one fixed time and mode, so the same files always give the same bytes.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

// 2000-01-01 00:00:00, taken as UTC (the tool runs with TZ=UTC).
constexpr time_t kEntryTime = 946684800;
constexpr zip_uint32_t kEntryMode = 0100644;

bool ListFiles(const std::filesystem::path& root, std::vector<std::string>* names) {
  std::error_code ec;
  const auto type = std::filesystem::status(root, ec).type();
  if (type == std::filesystem::file_type::not_found) return true;  // no folder: no files
  if (type != std::filesystem::file_type::directory) return false;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file(ec) && !it->is_symlink(ec))
      names->push_back(it->path().lexically_relative(root).generic_string());
  }
  if (ec) return false;
  std::sort(names->begin(), names->end());
  return true;
}

bool ReadAll(const std::filesystem::path& path, std::string* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// An archive without entries: only the end-of-central-directory record
// (libzip writes no file for an empty archive).
bool WriteEmptyArchive(const char* path) {
  static const unsigned char kEnd[22] = {'P', 'K', 5, 6};
  FILE* f = fopen(path, "wb");
  if (!f) return false;
  bool ok = fwrite(kEnd, 1, sizeof(kEnd), f) == sizeof(kEnd);
  return fclose(f) == 0 && ok;
}

bool Fail(const std::string& what) {
  fprintf(stderr, "skin_pack: %s\n", what.c_str());
  return false;
}

bool Pack(const std::filesystem::path& root, const char* out_path) {
  std::vector<std::string> names;
  if (!ListFiles(root, &names)) return Fail("cannot list " + root.string());
  remove(out_path);
  if (names.empty()) return WriteEmptyArchive(out_path) || Fail("cannot write the archive");

  int error = 0;
  zip_t* archive = zip_open(out_path, ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return Fail("cannot create the archive");
  for (const std::string& name : names) {
    std::string data;
    if (!ReadAll(root / name, &data)) {
      zip_discard(archive);
      return Fail("cannot read " + name);
    }
    void* copy = malloc(data.size() ? data.size() : 1);
    if (!copy) {
      zip_discard(archive);
      return Fail("out of memory");
    }
    memcpy(copy, data.data(), data.size());
    zip_source_t* source = zip_source_buffer(archive, copy, data.size(), 1);
    if (!source) {
      free(copy);
      zip_discard(archive);
      return Fail("cannot add " + name);
    }
    zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      zip_discard(archive);
      return Fail("cannot add " + name);
    }
    const zip_uint64_t i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 9) != 0 ||
        zip_file_set_mtime(archive, i, kEntryTime, 0) != 0 ||
        zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, kEntryMode << 16) != 0) {
      zip_discard(archive);
      return Fail("cannot set the attributes of " + name);
    }
  }
  if (zip_close(archive) != 0) {
    std::string message = zip_strerror(archive);
    zip_discard(archive);
    return Fail("cannot write the archive: " + message);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: skin_pack <skin folder> <archive.zip>\n");
    return 2;
  }
  // Zip times are local times: fix the zone so the bytes never depend on it.
  setenv("TZ", "UTC", 1);
  tzset();
  return Pack(argv[1], argv[2]) ? 0 : 1;
}
