#include "dui/ScanResultDialogs.h"

bool ExportScanResult(uibase::HWND) { return false; }

bool ImportScanResult(uibase::HWND, const ImportedFileCallback&, bool) { return false; }
