#ifndef VESTERLY_MODEL_RESTOREFILEUTIL_H_
#define VESTERLY_MODEL_RESTOREFILEUTIL_H_

#include <cstdint>
#include <functional>

#include "base/files/file_path.h"
#include "base/strings/string16.h"
#include "model/FileRecoverUtilBase.h"

// The scan cache file of this program run: named afresh at every start in
// the scan cache folder, created by its first stored content.
class RestoreFileUtil : public FileRecoverUtilBase {
 public:
  // Process-wide instance, deleted by the at-exit manager.
  static RestoreFileUtil* GetInstance();

  RestoreFileUtil();
  ~RestoreFileUtil() override;

  // Names this run's cache file in the scan cache folder of ProfileService.
  bool Init() override;
  // The same in |folder|, drawing names from |random|. A name whose file
  // already exists is never reused or deleted: another one is drawn. False
  // when no free name was found.
  bool InitIn(const base::FilePath& folder,
              const std::function<uint64_t()>& random);

  // Bare name of the current cache file ("rkdata<n>.dat").
  base::string16 GetFileName() const { return fileName_; }

  // "rkdata" + the low 32 bits of |random| as a signed decimal + ".dat".
  static base::string16 MakeCacheFileName(uint64_t random);
  // Whether |name| is exactly a name that MakeCacheFileName gives.
  static bool IsCacheFileName(const base::string16& name);

 private:
  base::string16 fileName_;
};

#endif  // VESTERLY_MODEL_RESTOREFILEUTIL_H_
