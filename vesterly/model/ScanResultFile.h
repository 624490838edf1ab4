#ifndef VESTERLY_MODEL_SCANRESULTFILE_H_
#define VESTERLY_MODEL_SCANRESULTFILE_H_

#include <functional>

#include "base/files/file_path.h"

class PartitionerInfo;
class RecoverFileInfo;

// Result files (".KZT"): the found-file store's records without their
// contents, per volume, with the bare name of the scan cache file that holds
// the contents; UTF-8 XML in the container format.

// Writes the found-file store to |path|. True when the container was
// written; a failure leaves no partial file.
bool WriteScanResultFile(const base::FilePath& path);

// Receives each imported file with its volume. The record was made with new
// and is the callee's; the volume lives until the process ends.
using ImportedFileCallback = std::function<void(PartitionerInfo*, RecoverFileInfo*)>;

// Reads a result file and hands every named file in it to |onFile| (items
// without a name are dropped, and so are volumes without files). False,
// handing over nothing, for a path that is not a regular file (refused before
// it is opened), a missing file, a container that fails its checks or XML
// that cannot be parsed. The document is read an element at a time, so the
// memory taken is about that of the files handed over. Imported records read
// their contents from the scan cache file their volume names, in the scan
// cache folder; a name that is not a scan cache name of this program leaves
// them without content. |dataReadable|, when given, is set false when a named
// data file that holds stored contents cannot be read (missing, of another
// version, or not a regular file: such a file is never opened in a way that
// waits on it); the files are handed over all the same.
bool ReadScanResultFile(const base::FilePath& path, const ImportedFileCallback& onFile,
                        bool* dataReadable = nullptr);

#endif  // VESTERLY_MODEL_SCANRESULTFILE_H_
