#ifndef VESTERLY_DUI_SCANRESULTDIALOGS_H_
#define VESTERLY_DUI_SCANRESULTDIALOGS_H_

#include "model/ScanResultFile.h"
#include "uibase/win_types.h"

// Asks for a result file (".KZT") to write, asking before replacing one, and
// writes the found-file store to it. False when cancelled or not written.
bool ExportScanResult(uibase::HWND owner);

// Asks for a result file to open and hands each of its files to |onFile|.
// False when cancelled or the file cannot be read, and when the data of its
// files cannot be read or some of them have no content in it (told, with
// why or how many; the files are handed over, those without content as
// such). While |scanRunning| the
// import is refused with a message and no dialog opens.
bool ImportScanResult(uibase::HWND owner, const ImportedFileCallback& onFile,
                      bool scanRunning = false);

#endif  // VESTERLY_DUI_SCANRESULTDIALOGS_H_
