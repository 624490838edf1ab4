#ifndef PLATFORM_STORAGE_SIMULATED_MACHINE_H_
#define PLATFORM_STORAGE_SIMULATED_MACHINE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/strings/string16.h"

// The simulated machine. When the environment variable VESTERLY_MACHINE
// names a machine description file, that file replaces the Linux enumeration
// entirely: its drives are disk images, its volumes are byte ranges of those
// images, and it states the Windows version. Images and fixtures are opened
// read-only.
//
// Description format (UTF-8 text; "#" or ";" starts a comment line; keys are
// "name = value"; relative paths are taken from the description's folder):
//
//   [machine]
//   windows = 6.1.7601          major.minor[.build]   (default 10.0.19045)
//   service_pack = Service Pack 1                     (default none)
//   product_type = 1            1 workstation, 2 domain controller, 3 server
//   system_drive = C            letter of the Windows system folder
//
//   [drive 0]                   n of "\\.\PhysicalDriveN", 0 to 255
//   image = disk0.img           required
//   bus = sata                  ata, sata, scsi, sas, usb, nvme, sd, mmc,
//                               virtual, raid                (default sata)
//   bridge = sat                for bus usb: sat (default), the vendor ATA
//                               families sunplus, logitec1, logitec2,
//                               jmicron, cypress, the NVMe bridges
//                               jmicron-nvme, asmedia-nvme, or none; the
//                               drive answers only its bridge's command
//                               blocks
//   removable = 0               1: removable media (default 0)
//   sector_size = 512           512, 1024, 2048 or 4096
//   model = Simulated Disk      descriptor product text and built IDENTIFY
//   serial = SIM0001            (default "SIMn")
//   firmware = 1.0              (default "N/A")
//   identify = identify.bin     512-byte IDENTIFY block: the drive then takes
//                               ATA commands; without it the drive answers
//                               only IDENTIFY, with a block built from model,
//                               serial, firmware and image size
//   smart_data = smart.bin      512-byte S.M.A.R.T. READ DATA block
//   smart_thresholds = thr.bin  512-byte READ THRESHOLDS block
//   nvme_identify = nid.bin     512 to 4096 bytes of NVMe identify data
//   nvme_health = health.bin    512-byte NVMe SMART / health log
//   pcie_link = 3 4 3 4         max speed, max width, current speed, width
//
//   [volume D]                  drive letter
//   extent = 0 1048576 52428800 drive, byte offset, byte length; repeat the
//                               key for a volume spread over several ranges
//                               (read as their concatenation)
//   free = 1000000              free bytes reported for the volume (optional;
//                               else counted from its file system)
//
// Every number, range and fixture size is checked when the file is loaded; a
// description with an error gives a machine without drives, and
// GetMachineError tells what was wrong.
namespace plat {

inline constexpr char kMachineEnvironmentVariable[] = "VESTERLY_MACHINE";

// One control request received by a simulated device.
struct IoRequestRecord {
  base::string16 device;  // the name the handle was opened with
  uint32_t controlCode = 0;
  std::vector<uint8_t> input;  // the input bytes as sent
};

// Test API: the requests received since the last clear, oldest first. The
// log is off until the first clear, so a program that never reads it does
// not pay for it; clearing empties it and turns it on.
std::vector<IoRequestRecord> GetIoRequestLog();
void ClearIoRequestLog();

// Drops the current machine; the next call reads VESTERLY_MACHINE (and the
// Linux devices) again. Open handles keep their devices. The request log is
// turned off and emptied.
void ReloadMachineForTesting();

// True when the current machine comes from a description file.
bool IsSimulatedMachine();

// Empty when the description loaded (or no description is used).
std::string GetMachineError();

}  // namespace plat

#endif  // PLATFORM_STORAGE_SIMULATED_MACHINE_H_
