#ifndef VESTERLY_MODEL_SCANRESULTFILE_H_
#define VESTERLY_MODEL_SCANRESULTFILE_H_

#include <cstddef>
#include <cstdint>
#include <functional>

#include "base/files/file_path.h"
#include "model/ContentError.h"

class PartitionerInfo;
class RecoverFileInfo;

// Result files (".KZT"): the found-file store's records without their
// contents, per volume, with the bare name of the scan cache file that holds
// the contents; UTF-8 XML in the container format.

// Writes the found-file store to |path|. True when the container was
// written; a failure leaves no partial file. Refused, with |*keyNotSaved|
// set, while the key the contents are sealed with is not in the key file:
// a later run could read none of them.
bool WriteScanResultFile(const base::FilePath& path, bool* keyNotSaved = nullptr);

// Receives each imported file with its volume. The record was made with new
// and is the callee's; the volume lives until the process ends.
using ImportedFileCallback = std::function<void(PartitionerInfo*, RecoverFileInfo*)>;

// Longest volume name ("DiskPart", a drive letter and colon) that a result
// file is read with: the name is kept with every file of its volume.
inline constexpr size_t kMaxResultVolumeName = 255;

// What an import found of the contents its files claim, and what it left out.
struct ImportedData {
  // Files handed over.
  uint64_t files = 0;
  // Files without a name, left out: they can be neither shown nor restored.
  uint64_t unnamed = 0;
  // The result file was refused for a volume name longer than
  // kMaxResultVolumeName.
  bool volumeNameTooLong = false;
  // Files whose content their data file does not hold, or not for them
  // (handed over without content, with the reason in contentError).
  uint64_t withoutContent = 0;
  // The first reason that concerns a whole data file (missing, not a
  // regular file, of an older version or of another scan) or the whole
  // result file (of an older version, without identities); kNone when
  // there is none.
  ContentError dataError = ContentError::kNone;
};

// Reads a result file and hands every named file in it to |onFile| (items
// without a name are left out and counted in |report|; volumes without files
// are dropped). False, handing over nothing, for a path that is not a regular
// file (refused before it is opened), a missing file, a container that fails
// its checks, XML that cannot be parsed or a volume name that is too long.
// The document is read an element at a time, so the memory taken is about
// that of the files handed over, a small multiple of the file's size. Imported records read
// their contents from the scan cache file their volume names, in the scan
// cache folder; a name that is not a scan cache name of this program leaves
// them without content. Each data file is opened once (never in a way that
// waits on it) and every content a file claims is looked for there, by its
// place, length, record and scan, without reading it: a file whose content
// is not there is handed over without content (fileIndex -1), with the
// reason in its contentError; so are files of a result file that names no
// scan or record identities (an earlier version's). |report|, when given,
// tells what was found.
bool ReadScanResultFile(const base::FilePath& path, const ImportedFileCallback& onFile,
                        ImportedData* report = nullptr);

#endif  // VESTERLY_MODEL_SCANRESULTFILE_H_
