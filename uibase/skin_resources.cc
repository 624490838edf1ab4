/*
 * Reads skin files by relative name from one process-wide source, either an open zip archive or a
 * folder. UseZip and UseFolder first call Reset, so at most one source is set, and a failed UseZip
 * leaves none. Read normalises and checks the name, then asks the archive if there is one and the
 * folder otherwise; with neither it returns false.
 */
#include "uibase/skin_resources.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/logging.h"
#include "base/strings/utf_string_conversions.h"

namespace uibase {

namespace {

struct State {
  zip_t* archive = nullptr;
  std::string folder;
};

State& state() {
  static State s;
  return s;
}

// Leading slashes must go because joining a std::filesystem path with an absolute one drops the
// folder in front. For example, "\img\a.png" becomes "img/a.png".
std::string Normalise(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  while (!name.empty() && name.front() == '/')
    name.erase(name.begin());
  return name;
}

// Expects '/' as separator, so Normalise has to run first. Whole segments are compared: "a/../b"
// is refused, "a..b" is not.
bool SafeRelative(const std::string& name) {
  std::stringstream in(name);
  std::string part;
  while (std::getline(in, part, '/')) {
    if (part == "..")
      return false;
  }
  return !name.empty();
}

// Largest unpacked archive entry that Read accepts, 64 * 2^20 = 67108864 bytes, checked before the
// buffer is sized.
constexpr size_t kMaxEntry = 64u << 20;

}  // namespace

bool SkinResources::UseZip(const void* data, size_t size) {
  Reset();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  if (!source) {
    LOG(ERROR) << "Skin archive: " << zip_error_strerror(&error);
    zip_error_fini(&error);
    return false;
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!archive) {
    LOG(ERROR) << "Skin archive unreadable: " << zip_error_strerror(&error);
    // The archive takes over the source only when opening succeeds, so here it still has to be
    // freed.
    zip_source_free(source);
    zip_error_fini(&error);
    return false;
  }
  zip_error_fini(&error);
  state().archive = archive;
  return true;
}

void SkinResources::UseFolder(const std::string& folder) {
  Reset();
  state().folder = folder;
}

void SkinResources::Reset() {
  // The archive is only read, so it is discarded rather than closed with a write-back.
  if (state().archive)
    zip_discard(state().archive);
  state() = State();
}

bool SkinResources::Read(const base::string16& name, std::string* bytes) {
  return Read(base::UTF16ToUTF8(name), bytes);
}

bool SkinResources::Read(const std::string& raw_name, std::string* bytes) {
  const std::string name = Normalise(raw_name);
  if (!SafeRelative(name))
    return false;
  State& s = state();
  if (s.archive) {
    zip_int64_t index = zip_name_locate(s.archive, name.c_str(), 0);
    if (index < 0)
      index = zip_name_locate(s.archive, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0)
      return false;
    zip_stat_t st;
    if (zip_stat_index(s.archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > kMaxEntry)
      return false;
    zip_file_t* f = zip_fopen_index(s.archive, index, 0);
    if (!f)
      return false;
    bytes->resize(st.size);
    // A short or failed read makes the sizes differ and returns false, with bytes already resized;
    // its content counts only after true.
    zip_int64_t got = st.size ? zip_fread(f, bytes->data(), st.size) : 0;
    zip_fclose(f);
    return got == static_cast<zip_int64_t>(st.size);
  }
  if (s.folder.empty())
    return false;
  namespace fs = std::filesystem;
  fs::path path = fs::path(s.folder) / name;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    // Windows names ignore case: look for the one entry that matches.
    fs::path found = s.folder;
    // Matches one path segment at a time: "Img/A.PNG" first finds "img" in the folder, then
    // "a.png" inside it. A folder that can't be listed gives no entries and so no match.
    std::stringstream in(name);
    std::string part;
    while (std::getline(in, part, '/')) {
      bool matched = false;
      for (const auto& entry : fs::directory_iterator(found, ec)) {
        std::string a = entry.path().filename().string(), b = part;
        std::transform(a.begin(), a.end(), a.begin(), ::tolower);
        std::transform(b.begin(), b.end(), b.begin(), ::tolower);
        if (a == b) {
          found = entry.path();
          matched = true;
          break;
        }
      }
      if (!matched)
        return false;
    }
    path = found;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return false;
  std::ostringstream out;
  out << file.rdbuf();
  *bytes = out.str();
  return true;
}

}  // namespace uibase
