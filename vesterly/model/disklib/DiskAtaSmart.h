#ifndef VESTERLY_MODEL_DISKLIB_DISKATASMART_H_
#define VESTERLY_MODEL_DISKLIB_DISKATASMART_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/strings/string16.h"
#include "model/disklib/DiskSmartInfo.h"

// The machine's physical disks with identity, S.M.A.R.T. data and health.
// Built once on the UI thread; no lock.
class DiskAtaSmart {
 public:
  static constexpr size_t kMaxDisks = 64;
  static constexpr int32_t kDriveNumbers = 56;
  static constexpr uint8_t kTargetMaster = 0xA0;
  static constexpr uint8_t kTargetSlave = 0xB0;
  // Interface kinds passed to GetDiskInfo.
  static constexpr int32_t kInterfaceDefault = 0;
  static constexpr int32_t kInterfaceUsb = 3;

  // Reads the Windows version and sets the pass-through flags.
  DiskAtaSmart();
  virtual ~DiskAtaSmart();
  DiskAtaSmart(const DiskAtaSmart&) = delete;
  DiskAtaSmart& operator=(const DiskAtaSmart&) = delete;

  // Rebuilds |vars|; |changed| (optional) becomes 1 when the set of drives changed.
  void Init(int32_t* changed = nullptr);

  // Identifies one drive through the access ladder and appends its entry.
  bool GetDiskInfo(int32_t physicalDriveId, int32_t interfaceKind, int32_t usbVendorId,
                   int32_t usbProductId);
  // Builds an entry from 512 bytes of IDENTIFY data; 1 when one was appended.
  int32_t AddDisk(int32_t physicalDriveId, uint8_t target, int32_t commandType,
                  const uint8_t* identify);
  // Builds an entry from 512 bytes of NVMe identify-controller data.
  int32_t AddDiskNVMe(int32_t physicalDriveId, uint8_t target, int32_t commandType,
                      const uint8_t* identify);

  // Chooses the vendor profile and takes the vendor's life and host counters.
  static void DetectSmartProfile(DiskSmartInfo& asi);

  // Re-reads the disk's S.M.A.R.T. data (or NVMe log) and rates it. An index
  // outside the list does nothing.
  void RefreshSmart(int32_t index);
  // 0 not known, 1 good, 2 caution, 3 bad; 0 for an index outside the list.
  int32_t EvaluateHealth(int32_t index) const;
  // Re-measures the power-on unit 125-155 s after Init; true when it ran.
  bool MeasurePowerOnUnit();

  // Standard and transfer-mode texts from IDENTIFY words.
  static int32_t GetTransferModeText(uint16_t w63, uint16_t w76, uint16_t w77, uint16_t w88,
                                     base::string16* currentMode, base::string16* maxMode,
                                     base::string16* interfaceText, int32_t* interfaceType);
  static int32_t GetAtaMajorVersionText(uint16_t w80, base::string16* text);
  static void GetAtaMinorVersionText(uint16_t w81, base::string16* text);
  static int32_t GetPowerOnTimeUnit(int32_t majorVersion, int32_t transferModeCode,
                                    const base::string16& model,
                                    const base::string16& firmware);

  // ATA commands to "\\.\PhysicalDrive%d".
  int32_t SendAtaCommandPd(int32_t physicalDriveId, uint8_t target, uint8_t command,
                           uint8_t features, uint8_t sectorCount, uint8_t* data,
                           uint32_t dataSize);
  bool DoIdentifyDevicePd(int32_t physicalDriveId, uint8_t target, uint8_t* buffer);
  bool GetSmartAttributePd(int32_t physicalDriveId, uint8_t target, DiskSmartInfo& asi);
  bool GetSmartThresholdPd(int32_t physicalDriveId, uint8_t target, DiskSmartInfo& asi);
  int32_t ControlSmartStatusPd(int32_t physicalDriveId, uint8_t target);

  // SET FEATURES on the disk at |index| and the levels read from its IDENTIFY data.
  int32_t SetAcousticLevel(int32_t index, uint8_t level);
  int32_t ClearAcousticLevel(int32_t index);
  int32_t SetPowerLevel(int32_t index, uint8_t level);
  int32_t ClearPowerLevel(int32_t index);
  int32_t SendSetFeatures(int32_t index, uint8_t subcommand, uint8_t sectorCount);
  int32_t GetAcousticLevel(int32_t index) const;
  int32_t GetSuggestedAcousticLevel(int32_t index) const;
  int32_t GetPowerLevel(int32_t index) const;
  int32_t GetPowerLevelHigh(int32_t index) const;
  // Re-reads IDENTIFY into the entry (kept as it was when the read fails).
  bool RereadIdentify(int32_t index);

  // USB bridge paths.
  virtual bool DoIdentifyDeviceSat(int32_t physicalDriveId, uint8_t target, uint8_t* buffer,
                                   int32_t commandType);
  virtual bool GetSmartAttributeSat(int32_t physicalDriveId, uint8_t target,
                                    DiskSmartInfo& asi);
  virtual bool GetSmartThresholdSat(int32_t physicalDriveId, uint8_t target,
                                    DiskSmartInfo& asi);
  virtual int32_t ControlSmartStatusSat(int32_t physicalDriveId, uint8_t target,
                                        int32_t commandType);
  virtual int32_t SendSetFeaturesSat(int32_t physicalDriveId, uint8_t target,
                                     uint8_t subcommand, uint8_t sectorCount,
                                     int32_t commandType);
  virtual bool DoIdentifyDeviceNVMeJMicron(uint8_t* buffer, int32_t physicalDriveId);
  virtual bool DoIdentifyDeviceNVMeASMedia(uint8_t* buffer, int32_t physicalDriveId);
  virtual bool GetSmartAttributeNVMeJMicron(int32_t physicalDriveId, DiskSmartInfo& asi);
  virtual bool GetSmartAttributeNVMeASMedia(int32_t physicalDriveId, DiskSmartInfo& asi);

  // Milliseconds since some fixed point; replaceable in tests.
  using TickSource = uint32_t (*)();
  void SetTickSource(TickSource source) { tickSource_ = source; }

  std::vector<DiskSmartInfo> vars;
  uint32_t AtaPassThrough = 0;
  uint32_t AtaPassThroughSmart = 0;
  uint32_t UsbSatEnabled = 1;
  uint32_t UsbSunplusEnabled = 0;
  uint32_t UsbLogitec1Enabled = 0;
  uint32_t UsbLogitec2Enabled = 0;
  uint32_t UsbJMicronEnabled = 0;
  uint32_t UsbCypressEnabled = 0;
  uint32_t UsbNvmeJMicronEnabled = 0;
  uint32_t UsbNvmeASMediaEnabled = 0;
  uint32_t LastInitTick = 0;

 private:
  bool IsValidIndex(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < vars.size();
  }
  bool UsePassThrough() const { return AtaPassThrough && AtaPassThroughSmart; }
  // Reads one S.M.A.R.T. block (features 0xD0 or 0xD1) into |out|.
  bool ReadSmartBlockPd(int32_t physicalDriveId, uint8_t target, uint8_t features,
                        uint8_t* out);
  // The S.M.A.R.T. reads of AddDisk for one command path.
  void ReadSmartOnAdd(DiskSmartInfo& asi);
  bool ReadAttributes(DiskSmartInfo& asi);
  bool ReadThresholds(DiskSmartInfo& asi);
  int32_t EnableSmart(const DiskSmartInfo& asi);

  uint32_t windowsMajor_ = 0;
  TickSource tickSource_;
};

// Copies the attribute entries of SmartReadData into the entry and derives the
// counters; true when at least one attribute was found.
bool FillSmartData(DiskSmartInfo& asi);
// Pairs the entries of SmartReadThreshold with the attributes.
bool FillSmartThreshold(DiskSmartInfo& asi);
// Raw power-on count to hours by unit code.
uint32_t ConvertPowerOnTime(uint32_t raw, int32_t unit);
// 1 when the attribute ids of |a| and |b| agree over a's count.
int32_t CheckSmartAttributeCorrect(const DiskSmartInfo& a, const DiskSmartInfo& b);
// Spin-up read of one sector of the drive.
void WakeUp(int32_t physicalDriveId);

#endif  // VESTERLY_MODEL_DISKLIB_DISKATASMART_H_
