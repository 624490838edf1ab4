#ifndef VESTERLY_MODEL_FILEEXTENSIONMANAGER_H_
#define VESTERLY_MODEL_FILEEXTENSIONMANAGER_H_

#include <cstddef>
#include <cstdint>
#include <map>

#include "base/files/file_path.h"
#include "base/strings/string16.h"
#include "common/BaseDatastreamResource.h"

// Category numbers of the extension table (those of the file-type choice).
enum FileCategory : int32_t {
  kFileCategoryNone = -1,
  kFileCategoryImage = 1,
  kFileCategoryAudio = 2,
  kFileCategoryDocument = 3,
  kFileCategoryVideo = 4,
  kFileCategoryArchive = 5,
  kFileCategoryOther = 6,  // display number of kFileCategoryNone
};

// Process-wide table from a bare extension (no dot) to its category, read
// once at start from "data/Extension.dat" (a container whose payload is XML:
// <Format><Image><Ext>jpg</Ext>...</Image><Video/><Audio/><Archiver/>
// <Document/></Format>). Filled on the main thread, then only read.
class FileExtensionManager : public BaseDatastreamResource {
 public:
  static FileExtensionManager* GetInstance();

  FileExtensionManager();
  ~FileExtensionManager() override;

  base::string16 GetFileName() override;  // "data/Extension.dat"
  bool Parse() override;

  // Loads a container file from anywhere (tests, tools) and parses it.
  bool LoadFrom(const base::FilePath& path);
  // Fills the table anew from an XML text of |length| bytes. False when it is
  // not well-formed, nested deeper than kMaxXmlNesting or has no "Format"
  // element (the table is empty then).
  bool ParseXml(const char* text, size_t length);

  // 1 to 5, or -1 when the extension is empty or not in the table. The
  // letters A to Z are looked up in small letters.
  int GetCategory(const base::string16& ext) const;
  // The category with 6 in place of -1.
  int GetDisplayCategory(const base::string16& ext) const;
  // True when the category is outside 1 to 5.
  bool IsOtherExtension(const base::string16& ext) const;

  bool IsImage(const base::string16& ext) const;
  bool IsAudio(const base::string16& ext) const;
  bool IsDocument(const base::string16& ext) const;
  bool IsVideo(const base::string16& ext) const;
  bool IsArchive(const base::string16& ext) const;

  size_t size() const { return extensions_.size(); }

 private:
  std::map<base::string16, int32_t> extensions_;
};

#endif  // VESTERLY_MODEL_FILEEXTENSIONMANAGER_H_
