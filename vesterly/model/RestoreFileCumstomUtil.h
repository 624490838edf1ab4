#ifndef VESTERLY_MODEL_RESTOREFILECUMSTOMUTIL_H_
#define VESTERLY_MODEL_RESTOREFILECUMSTOMUTIL_H_

#include <memory>
#include <mutex>
#include <vector>

#include "base/strings/string16.h"
#include "model/FileRecoverUtilBase.h"

// The data file named by the last imported result file; only read. The
// import points it at the file with SetFileName.
class RestoreFileCumstomUtil : public FileRecoverUtilBase {
 public:
  // Process-wide instance, deleted by the at-exit manager.
  static RestoreFileCumstomUtil* GetInstance();

  RestoreFileCumstomUtil();
  ~RestoreFileCumstomUtil() override;

  // The data file of an import that names the scan cache file |name|, of
  // the scan |scanId| (null: the result file names none): one object per
  // name and scan, kept until the process ends, so that every import's
  // records keep reading from their own file. A name that is not a scan
  // cache name of this program gives an object without a file. An accepted
  // name also becomes this object's file (the last import's).
  const FileRecoverUtilBase* AddImportedFile(const base::string16& name, const ScanId* scanId);

 private:
  std::mutex importedLock_;
  std::vector<std::unique_ptr<FileRecoverUtilBase>> imported_;
};

#endif  // VESTERLY_MODEL_RESTOREFILECUMSTOMUTIL_H_
