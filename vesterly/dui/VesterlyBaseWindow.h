#ifndef VESTERLY_DUI_VESTERLYBASEWINDOW_H_
#define VESTERLY_DUI_VESTERLYBASEWINDOW_H_

#include <cstdint>

#include "base/strings/string16.h"
#include "dui/WindowBase.h"
#include "model/ContentError.h"

class PartitionerInfo;
class RecoverFileInfo;

namespace ui {

// A program window that receives the events of RecoverController. Every
// operation runs on the UI thread; every default does nothing. The main
// window takes the scan events and the restore-started event, the
// restore-progress window the other restore events. Like WindowBase it names
// no window class or layout: each subclass does.
class VesterlyBaseWindow : public WindowBase {
 public:
  VesterlyBaseWindow() = default;
  ~VesterlyBaseWindow() override = default;

  virtual void OnScanStarted() {}
  virtual void OnFileFound(PartitionerInfo* /*volume*/, RecoverFileInfo* /*file*/) {}
  virtual void OnScanEvent(int32_t /*value*/) {}
  // A volume of the scan could not be read; the scan goes on with the next.
  virtual void OnVolumeScanFailed(PartitionerInfo* /*volume*/) {}
  // Some contents found by the scan could not be stored: the disk under the
  // scan cache keeps its margin of free space, or was full. Their files are
  // listed without content. Told once, right before the scan's end.
  virtual void OnCacheSpaceShort() {}
  virtual void OnScanFinished() {}
  virtual void OnScanStopped() {}
  virtual void OnScanProgress(double /*percent*/, int32_t /*remainingSeconds*/) {}
  virtual void OnRestoreStarted() {}
  virtual void OnRestoreFileBegin() {}
  virtual void OnRestoreProgress(const base::string16& /*name*/, uint64_t /*total*/,
                                 uint64_t /*done*/) {}
  virtual void OnFileRestored(const base::string16& /*name*/, int32_t /*result*/) {}
  virtual void OnFileRestoreFailed(const base::string16& /*name*/, ContentError /*why*/) {}
  virtual void OnRestoreFinished() {}
};

}  // namespace ui

#endif  // VESTERLY_DUI_VESTERLYBASEWINDOW_H_
