#ifndef VESTERLY_MODEL_RESTOREFILECUMSTOMUTIL_H_
#define VESTERLY_MODEL_RESTOREFILECUMSTOMUTIL_H_

#include "model/FileRecoverUtilBase.h"

// The data file named by the last imported result file; only read. The
// import points it at the file with SetFileName.
class RestoreFileCumstomUtil : public FileRecoverUtilBase {
 public:
  // Process-wide instance, deleted by the at-exit manager.
  static RestoreFileCumstomUtil* GetInstance();

  RestoreFileCumstomUtil();
  ~RestoreFileCumstomUtil() override;
};

#endif  // VESTERLY_MODEL_RESTOREFILECUMSTOMUTIL_H_
