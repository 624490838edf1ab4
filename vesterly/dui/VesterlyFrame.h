#ifndef VESTERLY_DUI_VESTERLYFRAME_H_
#define VESTERLY_DUI_VESTERLYFRAME_H_

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "base/strings/string16.h"
#include "dui/ScanParams.h"
#include "dui/VesterlyBaseWindow.h"
#include "dui/WizardModeResultWidget.h"

class AbstractRecoverController;
class PartitionerInfo;

namespace uibase {
class CButtonUI;
class CControlUI;
class CLabelUI;
class CMenuWnd;
class CTabLayoutUI;
}  // namespace uibase

namespace ui {

// The main window: five pages in one tab layout through which the user goes
// to a scan, in wizard mode (disk list, scan mode, file types, results) or
// standard mode (custom mode, disk list, file types, results). It owns the
// scan request and the chosen volumes and receives the scan events.
class VesterlyFrame : public VesterlyBaseWindow, public ResultPageHost {
 public:
  enum Mode { kStandardMode = 0, kWizardMode = 1 };
  enum Step { kCustomStep = 0, kDiskStep = 1, kScanModeStep = 2, kFileTypeStep = 3,
              kResultStep = 4 };

  VesterlyFrame();
  ~VesterlyFrame() override;

  // Step operations.
  void OnNextStep();
  void OnBack();
  void SwitchMode();
  void SelectCustomMode(int32_t modeId);
  void GoHome() override;
  // The deep-scan dialog has filled the volume list: a deep scan of them,
  // going on to the file-type step.
  void StartDeepScanStep();
  void ShowBackOnly();

  // Commands.
  void OnExit();
  void ShowAppMenu();
  void OnLanguageMenu(uibase::CControlUI* element);
  // Restores the files ticked on the result page.
  void OnRestoreFiles();
  // Writes the found files to a result file, or reads one into the result
  // page.
  void OnSaveScanResult();
  void OnLoadPrevScan();
  // Moves the window to the imported results and stores the file.
  void OnImportedFile(PartitionerInfo* volume, RecoverFileInfo* file);

  // ResultPageHost
  std::vector<PartitionerInfo*> GetChosenVolumes() const override { return volumes_; }
  AbstractRecoverController* GetRecoverController() const override { return Controller(); }

  int32_t GetMode() const { return mode_; }
  int32_t GetStep() const { return step_; }
  ScanParams* GetScanParams() { return &scanParams_; }
  std::vector<PartitionerInfo*>& GetVolumes() { return volumes_; }

  // Observer operations.
  void OnScanStarted() override;
  void OnFileFound(PartitionerInfo* volume, RecoverFileInfo* file) override;
  void OnScanEvent(int32_t value) override;
  void OnVolumeScanFailed(PartitionerInfo* volume) override;
  void OnCacheSpaceShort() override;
  void OnScanFinished() override;
  void OnScanStopped() override;
  void OnScanProgress(double percent, int32_t remainingSeconds) override;
  void OnRestoreStarted() override;

 protected:
  using MessageHandlerFn = uibase::LRESULT (VesterlyFrame::*)(uibase::WPARAM, uibase::LPARAM,
                                                              uibase::BOOL&);

  const char16_t* GetWindowClassName() const override { return u"VesterlyFrame"; }
  void OnFinalMessage(uibase::HWND hwnd) override;
  void InitWindow() override;
  base::string16 GetSkinFile() override { return u"mainframe.xml"; }
  uibase::LRESULT HandleMessage(uibase::UINT uMsg, uibase::WPARAM wParam,
                                uibase::LPARAM lParam) override;
  uibase::LRESULT OnSize(uibase::UINT uMsg, uibase::WPARAM wParam, uibase::LPARAM lParam,
                         uibase::BOOL& bHandled) override;
  uibase::LRESULT HandleCustomMessage(uibase::UINT uMsg, uibase::WPARAM wParam,
                                      uibase::LPARAM lParam, uibase::BOOL& bHandled) override;
  void BindControlEvents() override;
  void OnWindowInit() override {}
  uibase::CControlUI* CreateControl(const base::string16& pstrClass) override;
  virtual void InitMessageMap(std::map<uibase::UINT, MessageHandlerFn>& map);

 private:
  enum ButtonSet { kSelectionSet, kStartSet, kResultSet };

  // The result page, or null when the layout holds none.
  static WizardModeResultWidget* ResultPage();
  // The restore, save and load commands of the result step.
  void BindResultCommands();
  // Shows the scanning view (0) or the results (1) of the result page.
  void SelectScanTab(int item);
  // The result step with the buttons of imported results.
  void ShowImportedResults();

  AbstractRecoverController* Controller() const;
  void SelectStepTab();
  void ApplyButtonSet(ButtonSet set);
  void UpdateModeTips();
  void ResetScanRequest(bool keepVolumes);
  bool CheckDiskSelection();
  void StartScanStep();
  void ShowMessage(const base::string16& text);
  void SetScanTitle(size_t count);
  void SendSysCommand(uibase::WPARAM command);
  void BindLinkButtons();
  // Opens a page of the product site in the desktop's browser.
  void OpenPage(std::string_view page);
  // Starts the desktop's stand-in for a management console ("diskmgmt.msc",
  // "compmgmt.msc"); |missingText| when the desktop has none, |failedText|
  // when it cannot start or fails at once.
  void OpenManagementTool(const char* console, const char16_t* missingText,
                          const char16_t* failedText);

  uibase::LRESULT OnMenuCommand(uibase::WPARAM wParam, uibase::LPARAM lParam,
                                uibase::BOOL& bHandled);
  uibase::LRESULT OnTreeItemTicked(uibase::WPARAM wParam, uibase::LPARAM lParam,
                                   uibase::BOOL& bHandled);
  uibase::LRESULT OnTreeItemClicked(uibase::WPARAM wParam, uibase::LPARAM lParam,
                                    uibase::BOOL& bHandled);

  bool initialized_ = false;
  uibase::CTabLayoutUI* tabMain_ = nullptr;
  uibase::CLabelUI* labTitleName_ = nullptr;
  uibase::CMenuWnd* appMenu_ = nullptr;
  uibase::CControlUI* btnNext_ = nullptr;
  uibase::CControlUI* btnStartScan_ = nullptr;
  uibase::CControlUI* btnRestoreFiles_ = nullptr;
  uibase::CControlUI* btnLoadPrevScan_ = nullptr;
  uibase::CControlUI* btnSaveScanResult_ = nullptr;
  uibase::CLabelUI* scanTitle_ = nullptr;
  uibase::CLabelUI* bottomStatus_ = nullptr;
  uibase::CControlUI* btnHome_ = nullptr;
  uibase::CControlUI* homeTips_ = nullptr;
  uibase::CControlUI* resultTips_ = nullptr;
  uibase::CControlUI* layoutBack_ = nullptr;
  uibase::CLabelUI* labTextTips1_ = nullptr;
  uibase::CControlUI* btnProMode_ = nullptr;
  uibase::CControlUI* btnBack_ = nullptr;
  int32_t mode_ = kWizardMode;
  int32_t step_ = kDiskStep;
  ScanParams scanParams_;
  std::vector<PartitionerInfo*> volumes_;
  bool scanModeSkipped_ = false;
  // Names of the volumes of the current scan that could not be read.
  std::vector<base::string16> failedVolumes_;
  // The current scan could not store every content it found.
  bool cacheSpaceShort_ = false;
};

}  // namespace ui

#endif  // VESTERLY_DUI_VESTERLYFRAME_H_
