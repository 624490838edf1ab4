#ifndef WENDMOOR_CARVER_RECOGNISER_H_
#define WENDMOOR_CARVER_RECOGNISER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wendmoor/carver/data_view.h"

namespace wendmoor {

// A file found at a sector boundary: its length and its extension.
struct Carved {
  uint64_t length = 0;
  std::string extension;
  // Whether other whole files may lie inside (thumbnails, archive members,
  // video frames). A file of raw samples or pixels holds none, so a whole
  // file found inside it shows that it was cut short.
  bool holdsFiles = true;
  // Where, from the file's start, the part it ends with begins when that
  // part may be a whole file of its own (the frames after a tag), or 0: a
  // file found there that ends with this one is part of it, not a sign that
  // this one was cut short.
  uint64_t ownTail = 0;
};

// Recognises one family of formats: a cheap test of a sector's first bytes,
// then a walk of the candidate's own structure to its end.
class Recogniser {
 public:
  // Bytes given to Matches (fewer only at the end of the volume).
  static constexpr size_t kHeadSize = 64;

  virtual ~Recogniser() = default;
  // The first bytes a file of this family can start with.
  virtual std::string_view FirstBytes() const = 0;
  // Whether |head| looks like the start of a file of this family.
  virtual bool Matches(const uint8_t* head, size_t size) const = 0;
  // Walks the candidate at |start|, validating as it goes; the file, or
  // nothing when it is not a whole valid file within the size cap.
  virtual std::optional<Carved> Measure(DataView& view, uint64_t start) const = 0;
};

// Every recogniser of the engine, one per family.
std::vector<std::unique_ptr<Recogniser>> MakeRecognisers();

std::unique_ptr<Recogniser> MakeJpegRecogniser();
std::unique_ptr<Recogniser> MakePngRecogniser();
std::unique_ptr<Recogniser> MakeGifRecogniser();
std::unique_ptr<Recogniser> MakeBmpRecogniser();
std::unique_ptr<Recogniser> MakeTiffRecogniser();
// The bytes of arrays the scan's walks of |tiff| have read so far.
uint64_t TiffArrayBytesRead(DataView& view, const Recogniser* tiff);
std::unique_ptr<Recogniser> MakeRiffRecogniser();  // WebP, WAV, AVI
std::unique_ptr<Recogniser> MakeMpegAudioRecogniser();
std::unique_ptr<Recogniser> MakeFlacRecogniser();
std::unique_ptr<Recogniser> MakeOggRecogniser();
std::unique_ptr<Recogniser> MakePdfRecogniser();
std::unique_ptr<Recogniser> MakeOle2Recogniser();  // doc, xls, ppt
std::unique_ptr<Recogniser> MakeZipRecogniser();   // zip, OOXML, ODF
std::unique_ptr<Recogniser> MakeRtfRecogniser();
// What the scan's walk of |rtf| holds now: runs of starts and results.
size_t RtfStartsHeld(DataView& view, const Recogniser* rtf);
// The bytes the scan's walks of |rtf| have read so far.
uint64_t RtfBytesWalked(DataView& view, const Recogniser* rtf);
std::unique_ptr<Recogniser> MakeIsoMediaRecogniser();  // mp4, mov, m4a
std::unique_ptr<Recogniser> MakeMatroskaRecogniser();  // mkv, webm
std::unique_ptr<Recogniser> MakeFlvRecogniser();
std::unique_ptr<Recogniser> MakeRarRecogniser();  // RAR 4 and 5
std::unique_ptr<Recogniser> MakeSevenZipRecogniser();
std::unique_ptr<Recogniser> MakeGzipRecogniser();

}  // namespace wendmoor

#endif  // WENDMOOR_CARVER_RECOGNISER_H_
