#ifndef VESTERLY_MODEL_SCANRESULTREADER_H_
#define VESTERLY_MODEL_SCANRESULTREADER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/strings/string16.h"
#include "model/FileRecoverUtilBase.h"
#include "model/RecoverFileInfo.h"
#include "model/ScanResultFile.h"

// What one "Record" of a result file gives: its volume, the name of its data
// file, the identity of the scan that stored the contents (none in files of
// earlier versions) and its named files (only their own fields are set).
struct ScanResultRecord {
  // Its attributes are read from "RecordCount" on: without it, none.
  bool hasRecordCount = false;
  bool hasVolume = false;
  base::string16 volumeName;
  base::string16 cacheName;
  bool hasScanId = false;
  FileRecoverUtilBase::ScanId scanId{};
  std::vector<std::unique_ptr<RecoverFileInfo>> files;
};

// Reads the records of a result file's XML |text| (up to |length| bytes or
// its first NUL) an element at a time, without a tree of the whole document:
// the memory taken is about that of the files kept. Items without a name
// are not kept (|notes|, when given, counts them in unnamed), nor are
// records without named files. False, with |records| to be dropped, when the
// document cannot be parsed or names a volume longer than
// kMaxResultVolumeName (|notes| then says so).
bool ReadScanResultRecords(const char* text, size_t length,
                           std::vector<ScanResultRecord>* records,
                           ImportedData* notes = nullptr);

// A scan identity as a result file keeps it: 32 lower-case hex digits.
std::string ScanIdText(const FileRecoverUtilBase::ScanId& id);
// False for a text that is not 32 hex digits.
bool ParseScanId(std::string_view text, FileRecoverUtilBase::ScanId* id);

#endif  // VESTERLY_MODEL_SCANRESULTREADER_H_
