#ifndef VESTERLY_MODEL_FOUNDFILEFILTER_H_
#define VESTERLY_MODEL_FOUNDFILEFILTER_H_

#include "base/strings/string16.h"

class PartitionerInfo;
class RecoverFileInfo;
struct ScanParams;

// Completes a reader's record on the UI thread: the volume's name, the
// volume root in front of the folder path, and the bare extension (the text
// after the first dot of the reader's ".ext"). A null volume leaves the name
// and the folder path as they are.
void CompleteFoundFile(PartitionerInfo* volume, RecoverFileInfo* file);

// Category test of |params|.fileType: 0 passes; 1 to 5 pass when the
// extension table puts the extension into that category; 6 passes when it is
// in none of them; anything else fails.
bool MatchesFileTypeOf(const ScanParams& params, const RecoverFileInfo& file);

// Scope test of |params|.scope on a completed record: 0 passes; 1 the folder
// path lies under a desktop folder; 2 the path after the volume root begins
// with a recycle-bin folder; anything else fails.
bool MatchesScopeOf(const ScanParams& params, const RecoverFileInfo& file);

// Whether |path| ("C:\Users\...\") begins with the common desktop folder or
// the user's desktop folder, in the volume form, ignoring letter case. A
// folder that does not exist matches nothing; false when neither exists.
bool IsUnderDesktop(const base::string16& path);

// Whether |path| (relative to the volume root) begins with "$RECYCLE.BIN",
// "RECYCLED" or "RECYCLER", ignoring letter case.
bool IsUnderRecycleBin(const base::string16& path);

#endif  // VESTERLY_MODEL_FOUNDFILEFILTER_H_
