#ifndef VESTERLY_MODEL_CONTENTERROR_H_
#define VESTERLY_MODEL_CONTENTERROR_H_

#include <cstdint>

// Why a found file's stored content cannot be read back.
enum class ContentError : uint8_t {
  kNone = 0,
  // Nothing was stored for the file.
  kNotStored,
  // The record's sizes do not agree with each other or with its content.
  kSizesDisagree,
  // The record or its result file carries no identity of the scan and of the
  // file the content was stored for (an earlier version wrote it).
  kNoIdentity,
  // The result file's record has no "RecordCount", from which its
  // attributes are read: the data file it names is not known.
  kNoRecordCount,
  // The data file is missing.
  kNoDataFile,
  // The data file cannot be read: not a regular file, no data file header,
  // or a read failed.
  kDataFileUnreadable,
  // The data file was written by an earlier version.
  kOlderDataFile,
  // The data file belongs to another scan.
  kOtherScan,
  // The data file holds no content of this length at the record's place
  // (cut short, or the place or length is not the content's).
  kNotInDataFile,
  // The content at that place was stored for another file.
  kOtherRecord,
  // More than one record claims the content.
  kClaimedTwice,
  // The content was sealed with another key than the user's (the key file
  // was replaced since).
  kOtherKey,
  // The content was sealed with another key than this run's, which could
  // not be kept in the key file (its folder cannot be written, or a damaged
  // key file could not be moved aside).
  kKeyNotKept,
  // The content's keyed check fails: its bytes are not those stored for
  // this file (altered, or given to another file's record or path).
  kAltered,
  // No key to decrypt with.
  kNoKey,
  // The bytes read could not be taken (the restored file not written).
  kNotWritten,
};

// For the windows.
const char16_t* ContentErrorText(ContentError error);
// For tools and logs.
const char* ContentErrorReason(ContentError error);

#endif  // VESTERLY_MODEL_CONTENTERROR_H_
