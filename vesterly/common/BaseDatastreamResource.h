#ifndef COMMON_BASEDATASTREAMRESOURCE_H_
#define COMMON_BASEDATASTREAMRESOURCE_H_

#include "base/strings/string16.h"
#include "common/DatLibContent.h"

// A program data file in container format under the program folder, loaded
// and interpreted by a subclass.
class BaseDatastreamResource {
 public:
  BaseDatastreamResource();
  virtual ~BaseDatastreamResource();
  BaseDatastreamResource(const BaseDatastreamResource&) = delete;
  BaseDatastreamResource& operator=(const BaseDatastreamResource&) = delete;

  // ReadDataFile, then Parse when that succeeded; the result of the last step run.
  virtual bool Load();
  // The data file's path relative to the program folder.
  virtual base::string16 GetFileName();
  // The unscrambled payload (0-terminated), or null.
  virtual char* GetData();
  // Interprets the payload.
  virtual bool Parse() = 0;
  virtual void Reserved() {}

  // Reads the program folder's file named by GetFileName into the content;
  // success needs a payload.
  bool ReadDataFile();
  bool loaded() const { return loaded_; }

 protected:
  DatLibContent content_;
  bool loaded_;
};

#endif  // COMMON_BASEDATASTREAMRESOURCE_H_
