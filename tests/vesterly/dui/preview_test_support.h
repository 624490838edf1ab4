#ifndef TESTS_VESTERLY_DUI_PREVIEW_TEST_SUPPORT_H_
#define TESTS_VESTERLY_DUI_PREVIEW_TEST_SUPPORT_H_

#include <FreeImage.h>
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/at_exit.h"
#include "base/files/file_path.h"
#include "base/files/scoped_temp_dir.h"
#include "model/ContentCipher.h"
#include "model/FileExtensionManager.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"
#include "model/ScanCacheContent.h"

namespace preview_test {

// A PNG picture of |w| x |h|: a blue-to-green gradient with a white disc.
inline std::vector<uint8_t> PngBytes(int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, h);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.18, 0.5, 0.98);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.2, 0.8, 0.5);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_arc(cr, w * 0.7, h * 0.35, std::min(w, h) * 0.15, 0, 6.283);
  cairo_fill(cr);
  cairo_destroy(cr);
  std::vector<uint8_t> out;
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* v = static_cast<std::vector<uint8_t>*>(closure);
        v->insert(v->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(s);
  return out;
}

// A JPEG (quality 92) of |w| x |h| that compresses like a photo: a sky
// over a field, with grain. 4000 x 3000 gives about 3 MB.
inline std::vector<uint8_t> PhotoJpegBytes(int w, int h) {
  FIBITMAP* dib = FreeImage_Allocate(w, h, 24);
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    BYTE* p = FreeImage_GetScanLine(dib, h - 1 - y);
    const bool sky = y < h * 2 / 5;
    for (int x = 0; x < w; ++x, p += 3) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = static_cast<int>(seed >> 27) - 16;
      const int base_r = sky ? 90 + 80 * y / h : 60 + 40 * x / w;
      const int base_g = sky ? 150 + 60 * y / h : 120 + 50 * y / h;
      const int base_b = sky ? 230 - 40 * x / w : 40;
      p[FI_RGBA_RED] = static_cast<BYTE>(std::clamp(base_r + grain, 0, 255));
      p[FI_RGBA_GREEN] = static_cast<BYTE>(std::clamp(base_g + grain, 0, 255));
      p[FI_RGBA_BLUE] = static_cast<BYTE>(std::clamp(base_b + grain, 0, 255));
    }
  }
  FIMEMORY* memory = FreeImage_OpenMemory(nullptr, 0);
  std::vector<uint8_t> out;
  if (FreeImage_SaveToMemory(FIF_JPEG, dib, memory, 92)) {
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    out.assign(data, data + size);
  }
  FreeImage_CloseMemory(memory);
  FreeImage_Unload(dib);
  return out;
}

// A BMP of |w| x |h| as ImageMagick writes one by default: the 124-byte
// header, 32-bit pixels with bit fields and an alpha mask; opaque orange.
inline std::vector<uint8_t> BmpV5Bytes(int w, int h) {
  const size_t pixels_at = 14 + 124, size = pixels_at + size_t{4} * w * h;
  std::vector<uint8_t> v(size, 0);
  auto put = [&v](size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
  };
  v[0] = 'B';
  v[1] = 'M';
  put(2, static_cast<uint32_t>(size));
  put(10, static_cast<uint32_t>(pixels_at));
  put(14, 124);
  put(18, static_cast<uint32_t>(w));
  put(22, static_cast<uint32_t>(h));
  put(26, 1 | 32 << 16);  // planes, bits per pixel
  put(30, 3);             // bit fields
  put(34, static_cast<uint32_t>(size - pixels_at));
  put(54, 0x00FF0000);
  put(58, 0x0000FF00);
  put(62, 0x000000FF);
  put(66, 0xFF000000);
  for (size_t at = pixels_at; at < size; at += 4) put(at, 0xFFFF8020);
  return v;
}

// Bytes that tell where they are: each 4-byte word holds its own offset,
// most significant byte first.
inline std::vector<uint8_t> OffsetBytes(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i & ~size_t{3}) >> (8 * (3 - i % 4)));
  return v;
}

// Bytes 0..255 repeated.
inline std::vector<uint8_t> CountingBytes(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

// This run's scan cache in a temp folder, the cipher keyed there, and the
// extension table of the build: found files with stored contents.
class StoredFiles {
 public:
  StoredFiles() {
    dir_.CreateUniqueTempDir();
    ContentCipher::Get()->LoadOrCreateKeyFile(dir_.GetPath());
    RestoreFileUtil::GetInstance()->InitIn(dir_.GetPath(), [] { return uint64_t{7}; });
    FileExtensionManager::GetInstance()->LoadFrom(
        base::FilePath(TOLVANE_PROGRAM_DIR).Append(std::string_view("data/Extension.dat")));
  }

  // A found file named |name| whose contents are |bytes|, stored encrypted.
  RecoverFileInfo* Add(const std::u16string& name, const std::vector<uint8_t>& bytes,
                       bool store = true) {
    auto file = std::make_unique<RecoverFileInfo>();
    file->fileName = name;
    const size_t dot = name.rfind(u'.');
    file->fileExt = dot == std::u16string::npos ? u"" : name.substr(dot + 1);
    file->dataSize = static_cast<int64_t>(bytes.size());
    if (store && !bytes.empty()) {
      size_t at = 0;
      StoredContent stored = AppendEncryptedContent(
          RestoreFileUtil::GetInstance(), [&](uint8_t* buffer, uint32_t capacity) -> int64_t {
            const size_t n = std::min<size_t>(capacity, bytes.size() - at);
            memcpy(buffer, bytes.data() + at, n);
            at += n;
            return static_cast<int64_t>(n);
          },
          {file->fileFullPath, name});
      file->fileIndex = stored.fileIndex;
      file->zipedDataSize = stored.zipedDataSize;
      file->recordId = stored.recordId;
    }
    files_.push_back(std::move(file));
    return files_.back().get();
  }
  // A file of |size| bytes without content, as an import whose data file was
  // cut short leaves it (|why|), or a scan that stored nothing (kNone).
  RecoverFileInfo* AddWithoutContent(const std::u16string& name, size_t size, ContentError why) {
    RecoverFileInfo* file = Add(name, CountingBytes(size), false);
    file->contentError = why;
    return file;
  }
  // A file whose stored bytes were altered in the cache (one byte flipped).
  RecoverFileInfo* AddAltered(const std::u16string& name, const std::vector<uint8_t>& bytes) {
    RecoverFileInfo* file = Add(name, bytes);
    const std::string path = RestoreFileUtil::GetInstance()->GetFilePath().value();
    FILE* cache = fopen(path.c_str(), "r+b");
    const long at = static_cast<long>(file->fileIndex) + static_cast<long>(bytes.size()) / 2;
    int byte = EOF;
    if (cache && fseek(cache, at, SEEK_SET) == 0 && (byte = fgetc(cache)) != EOF &&
        fseek(cache, at, SEEK_SET) == 0)
      fputc(byte ^ 0x20, cache);
    if (cache)
      fclose(cache);
    return file;
  }
  // A file whose stored place holds the content of another record.
  RecoverFileInfo* AddMisplaced(const std::u16string& name, const std::vector<uint8_t>& bytes) {
    RecoverFileInfo* file = Add(name, bytes);
    file->recordId += 1;
    return file;
  }

 private:
  base::ShadowingAtExitManager exit_;
  base::ScopedTempDir dir_;
  std::vector<std::unique_ptr<RecoverFileInfo>> files_;
};

// A copy of the program's skin in a temp folder, with extra test layouts.
class SkinCopy {
 public:
  SkinCopy() {
    dir_.CreateUniqueTempDir();
    std::filesystem::copy(TOLVANE_SOURCE_DIR "/resource/skin", dir_.GetPath().value(),
                          std::filesystem::copy_options::recursive);
  }
  void Write(const std::string& name, const std::string& xml) {
    FILE* f = fopen(dir_.GetPath().Append(name).value().c_str(), "wb");
    fwrite(xml.data(), 1, xml.size(), f);
    fclose(f);
  }
  std::string path() const { return dir_.GetPath().value(); }

 private:
  base::ScopedTempDir dir_;
};

inline std::string ShotPath(const std::string& name) {
  std::filesystem::create_directories(TOLVANE_SHOTS_DIR);
  return std::string(TOLVANE_SHOTS_DIR) + "/" + name;
}

}  // namespace preview_test

#endif  // TESTS_VESTERLY_DUI_PREVIEW_TEST_SUPPORT_H_
