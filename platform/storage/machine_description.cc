/*
 * Turns the text description of a simulated machine into a MachineDescription. Parser::Run hands
 * each trimmed line to Line, which either opens a section or passes a key and its value to the
 * handler of the open section; drive and volume keys go to the entry added last. Each handler
 * checks its own value at once, so a fault can be told with its line number. Checks that need the
 * whole text, such as extents against image sizes, wait for Finish, which also puts drives and
 * volumes in order.
 */
#include "platform/storage/machine_description.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "base/strings/string_util.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/machine.h"

namespace plat {

namespace {

// Upper limit of the nvme_identify fixture, the one fixture whose size may vary; the others must
// hold exactly 512 bytes.
constexpr size_t kMaxFixture = 4096;

std::string Trim(std::string_view s) { return base::TrimString(s, " \t\r\n"); }

// Decimal, or hexadecimal with 0x; the whole text, no overflow.
bool ParseU64(const std::string& text, uint64_t* value) {
  std::string t = Trim(text);
  int base = 10;
  size_t i = 0;
  // The prefix counts only with something after it: "0x" alone stays in base 10 and fails at the
  // x.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    i = 2;
  }
  // An empty or blank text is refused rather than read as 0.
  if (i >= t.size()) return false;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    int d;
    char c = t[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    // Both steps can overflow. For 18446744073709551616 the product 18446744073709551610 still
    // fits and adding the 6 fails. *value is written only after the last digit, so a refused text
    // leaves it unchanged.
    if (__builtin_mul_overflow(v, static_cast<uint64_t>(base), &v) ||
        __builtin_add_overflow(v, static_cast<uint64_t>(d), &v))
      return false;
  }
  *value = v;
  return true;
}

// Splits at runs of whitespace, so extra spaces or tabs make no empty words. A blank text gives an
// empty list, which the callers' count checks refuse.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// With baseDir "/fx", "a.img" becomes "/fx/a.img". An empty path stays empty instead of turning
// into the folder itself, and with an empty baseDir a relative path is left to the working
// directory of the process.
std::string Resolve(const std::string& baseDir, const std::string& path) {
  if (path.empty() || path[0] == '/' || baseDir.empty()) return path;
  return baseDir + "/" + path;
}

// Reads a whole fixture of minSize to maxSize bytes.
bool ReadFixture(const std::string& path, size_t minSize, size_t maxSize,
                 std::vector<uint8_t>* data, std::string* why) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = "cannot open " + path;
    return false;
  }
  // One byte more than allowed, so an overlong file shows without being read to its end: with a
  // limit of 512, reading stops at 513 bytes and the size check refuses it.
  std::vector<uint8_t> buf(maxSize + 1);
  size_t have = 0;
  // One read may give fewer bytes than asked for, so it goes on until the buffer is full or the
  // file ends.
  while (have < buf.size()) {
    ssize_t n = read(fd, buf.data() + have, buf.size() - have);
    if (n < 0) {
      close(fd);
      *why = "cannot read " + path;
      return false;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  close(fd);
  if (have < minSize || have > maxSize) {
    *why = path + " must hold " + std::to_string(minSize) +
           (minSize == maxSize ? "" : " to " + std::to_string(maxSize)) +
           " bytes";
    return false;
  }
  // Cuts the unused tail so that the vector's size is the file's size. *data is replaced only
  // here, after all checks have passed.
  buf.resize(have);
  *data = std::move(buf);
  return true;
}

// Exact, case-sensitive match; an unknown name leaves *bus as it was.
bool BusTypeOf(const std::string& name, uint32_t* bus) {
  static const std::map<std::string, uint32_t> kBuses = {
      {"ata", kBusTypeAta},   {"sata", kBusTypeSata}, {"scsi", kBusTypeScsi},
      {"sas", kBusTypeSas},   {"usb", kBusTypeUsb},   {"nvme", kBusTypeNvme},
      {"sd", kBusTypeSd},     {"mmc", kBusTypeMmc},   {"virtual", kBusTypeVirtual},
      {"raid", kBusTypeRaid}};
  auto it = kBuses.find(name);
  if (it == kBuses.end()) return false;
  *bus = it->second;
  return true;
}

// Works like BusTypeOf. The name "none" is a real choice, a bridge that takes no ATA command, and
// differs from leaving the key out, which keeps kBridgeSat.
bool BridgeOf(const std::string& name, SimDriveSpec::Bridge* bridge) {
  static const std::map<std::string, SimDriveSpec::Bridge> kBridges = {
      {"sat", SimDriveSpec::kBridgeSat},
      {"sunplus", SimDriveSpec::kBridgeSunplus},
      {"logitec1", SimDriveSpec::kBridgeLogitec1},
      {"logitec2", SimDriveSpec::kBridgeLogitec2},
      {"jmicron", SimDriveSpec::kBridgeJmicron},
      {"cypress", SimDriveSpec::kBridgeCypress},
      {"jmicron-nvme", SimDriveSpec::kBridgeJmicronNvme},
      {"asmedia-nvme", SimDriveSpec::kBridgeAsmediaNvme},
      {"none", SimDriveSpec::kBridgeNone}};
  auto it = kBridges.find(name);
  if (it == kBridges.end()) return false;
  *bridge = it->second;
  return true;
}

// Printable ASCII texts only; they go into IDENTIFY blocks and descriptors.
bool IsPlainText(const std::string& s, size_t maxLength) {
  if (s.size() > maxLength) return false;
  // Bytes from 0x80 up fail whether char is signed or not: as negative values they fail the first
  // test, as large ones the second. An empty text passes.
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Holds the state of one parse: the open section and the description being filled. It writes
// straight into the caller's object, so after a failure that object holds whatever was parsed up
// to the fault.
class Parser {
 public:
  Parser(const std::string& baseDir, MachineDescription* d) : baseDir_(baseDir), d_(d) {}

  bool Run(const std::string& text, std::string* error) {
    // Set before any line is read, so that the [machine] keys replace single parts of the default
    // version and the rest stays.
    d_->version = DefaultWindowsVersion();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      // Counted before blank lines and remarks are skipped, so the number in an error matches the
      // text.
      ++number;
      std::string why;
      if (!Line(Trim(line), &why)) {
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
      }
    }
    std::string why;
    // These faults concern the description as a whole, so they name a drive or volume instead of a
    // line.
    if (!Finish(&why)) {
      *error = why;
      return false;
    }
    return true;
  }

 private:
  // kNone holds until the first section header; a key before that is refused.
  enum Section { kNone, kMachine, kDrive, kVolume };

  bool Line(const std::string& line, std::string* why) {
    // A remark must fill its own line: a # or ; after a value belongs to the value.
    if (line.empty() || line[0] == '#' || line[0] == ';') return true;
    if (line[0] == '[') {
      // A lone "[" fails here too, so the substr below has at least two characters to work on and
      // size() - 2 cannot wrap.
      if (line.back() != ']') return Bad(why, "unclosed section");
      return StartSection(Trim(line.substr(1, line.size() - 2)), why);
    }
    // The first = splits, so a value may contain more of them: "model = A=B" gives the value
    // "A=B".
    size_t eq = line.find('=');
    if (eq == std::string::npos) return Bad(why, "expected name = value");
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    switch (section_) {
      case kMachine: return MachineKey(key, value, why);
      case kDrive: return DriveKey(key, value, why);
      case kVolume: return VolumeKey(key, value, why);
      default: return Bad(why, "key outside a section");
    }
  }

  // Returns false in every case, so a caller can set the reason and fail in one statement.
  static bool Bad(std::string* why, const std::string& text) {
    *why = text;
    return false;
  }

  // Opens a section, adding a new entry for a drive or volume. [machine] may come more than once,
  // with later keys replacing earlier ones, while a drive number or volume letter may be listed
  // once. section_ changes only when the header is accepted.
  bool StartSection(const std::string& name, std::string* why) {
    std::vector<std::string> w = Words(name);
    if (w.size() == 1 && w[0] == "machine") {
      section_ = kMachine;
      return true;
    }
    if (w.size() == 2 && w[0] == "drive") {
      uint64_t n = 0;
      if (!ParseU64(w[1], &n) || n > 255) return Bad(why, "drive number must be 0 to 255");
      // The parsed numbers are compared, not the texts, so [drive 1] and [drive 0x1] are the same
      // drive.
      for (const SimDriveSpec& s : d_->drives)
        if (s.number == static_cast<int>(n)) return Bad(why, "drive listed twice");
      d_->drives.emplace_back();
      d_->drives.back().number = static_cast<int>(n);
      // Defaults that stay unless a key replaces them. The number in the serial keeps default
      // serials apart: drive 3 gets "SIM3".
      d_->drives.back().serial = "SIM" + std::to_string(n);
      d_->drives.back().firmware = "N/A";
      d_->drives.back().model = "Simulated Disk";
      d_->drives.back().busType = kBusTypeSata;
      section_ = kDrive;
      return true;
    }
    if (w.size() == 2 && w[0] == "volume") {
      // A word longer than one character becomes 0, which the range test refuses. Letters are
      // stored in upper case, so "c" and "C" name the same volume.
      char letter = w[1].size() == 1 ? static_cast<char>(toupper(w[1][0])) : 0;
      if (letter < 'A' || letter > 'Z') return Bad(why, "volume letter must be A to Z");
      for (const SimVolumeSpec& v : d_->volumes)
        if (v.letter == letter) return Bad(why, "volume listed twice");
      d_->volumes.emplace_back();
      d_->volumes.back().letter = letter;
      section_ = kVolume;
      return true;
    }
    return Bad(why, "unknown section [" + name + "]");
  }

  bool MachineKey(const std::string& key, const std::string& value, std::string* why) {
    OsVersionInfo& v = d_->version;
    if (key == "windows") {
      std::vector<uint64_t> parts;
      std::string part;
      std::istringstream in(value);
      // "10.0.19045" gives 10, 0 and 19045. An empty part between two dots fails in ParseU64.
      while (std::getline(in, part, '.')) {
        uint64_t n = 0;
        if (!ParseU64(part, &n) || n > 0xFFFFFFFFu) return Bad(why, "bad version");
        parts.push_back(n);
      }
      if (parts.size() < 2 || parts.size() > 3) return Bad(why, "version is major.minor[.build]");
      v.majorVersion = static_cast<uint32_t>(parts[0]);
      v.minorVersion = static_cast<uint32_t>(parts[1]);
      // A version without a build sets 0 instead of keeping the default version's build, which
      // would belong to another release.
      v.buildNumber = parts.size() == 3 ? static_cast<uint32_t>(parts[2]) : 0;
      return true;
    }
    if (key == "service_pack") {
      if (!IsPlainText(value, 127)) return Bad(why, "bad service pack text");
      v.servicePackText.assign(value.begin(), value.end());
      const std::string prefix = "Service Pack ";
      uint64_t n = 0;
      // "Service Pack 3" also sets the major number to 3. Any other plain text is accepted but
      // leaves that number as it was.
      if (value.rfind(prefix, 0) == 0 && ParseU64(value.substr(prefix.size()), &n) &&
          n <= 0xFFFF)
        v.servicePackMajor = static_cast<uint16_t>(n);
      return true;
    }
    if (key == "product_type") {
      uint64_t n = 0;
      if (!ParseU64(value, &n) || n < 1 || n > 3) return Bad(why, "product type is 1, 2 or 3");
      v.productType = static_cast<uint8_t>(n);
      return true;
    }
    if (key == "system_drive") {
      char letter = value.size() == 1 ? static_cast<char>(toupper(value[0])) : 0;
      if (letter < 'A' || letter > 'Z') return Bad(why, "system drive is a letter");
      d_->systemDrive = letter;
      return true;
    }
    return Bad(why, "unknown key " + key);
  }

  bool DriveKey(const std::string& key, const std::string& value, std::string* why) {
    // section_ becomes kDrive only after StartSection has added a drive, so back() exists and is
    // the drive whose section is open.
    SimDriveSpec& s = d_->drives.back();
    uint64_t n = 0;
    if (key == "image") {
      s.imagePath = Resolve(baseDir_, value);
      // The image is only looked up, not opened. Its size is kept because Finish measures the
      // volume extents against it.
      struct stat st;
      if (value.empty() || stat(s.imagePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Bad(why, "image is not a file: " + s.imagePath);
      s.imageSize = static_cast<uint64_t>(st.st_size);
      return true;
    }
    if (key == "bus") {
      if (!BusTypeOf(value, &s.busType)) return Bad(why, "unknown bus " + value);
      return true;
    }
    if (key == "bridge") {
      if (!BridgeOf(value, &s.bridge)) return Bad(why, "unknown bridge " + value);
      return true;
    }
    if (key == "removable") {
      if (!ParseU64(value, &n) || n > 1) return Bad(why, "removable is 0 or 1");
      s.removable = n == 1;
      return true;
    }
    if (key == "sector_size") {
      if (!ParseU64(value, &n) || (n != 512 && n != 1024 && n != 2048 && n != 4096))
        return Bad(why, "sector size is 512, 1024, 2048 or 4096");
      s.sectorSize = static_cast<uint32_t>(n);
      return true;
    }
    if (key == "model" || key == "serial" || key == "firmware") {
      // The widths of the model, serial and firmware fields in an ATA IDENTIFY block.
      const size_t limit = key == "model" ? 40 : key == "serial" ? 20 : 8;
      if (!IsPlainText(value, limit))
        return Bad(why, key + " must be printable ASCII of at most " +
                            std::to_string(limit) + " characters");
      (key == "model" ? s.model : key == "serial" ? s.serial : s.firmware) = value;
      return true;
    }
    // The size must be exact: SimDriveCommands copies 512 bytes out of this vector after checking
    // only that it is not empty. The same holds for the two SMART fixtures.
    if (key == "identify")
      return ReadFixture(Resolve(baseDir_, value), 512, 512, &s.identify, why);
    if (key == "smart_data")
      return ReadFixture(Resolve(baseDir_, value), 512, 512, &s.smartData, why);
    if (key == "smart_thresholds")
      return ReadFixture(Resolve(baseDir_, value), 512, 512, &s.smartThresholds, why);
    // May be shorter than a full 4096-byte structure, since the simulated bridge fills the rest of
    // the reply with zeros.
    if (key == "nvme_identify")
      return ReadFixture(Resolve(baseDir_, value), 512, kMaxFixture, &s.nvmeIdentify, why);
    if (key == "nvme_health")
      return ReadFixture(Resolve(baseDir_, value), 512, 512, &s.nvmeHealth, why);
    // The order is that of PcieLinkInfo: maximum speed and width, then current speed and width. "4
    // 4 3 2" is a link able to run generation 4 on 4 lanes that now runs generation 3 on 2.
    if (key == "pcie_link") {
      std::vector<std::string> w = Words(value);
      uint64_t v[4];
      if (w.size() != 4) return Bad(why, "pcie_link takes four numbers");
      for (int i = 0; i < 4; ++i)
        if (!ParseU64(w[i], &v[i]) || v[i] > 64) return Bad(why, "bad link value");
      s.link = {static_cast<uint32_t>(v[0]), static_cast<uint32_t>(v[1]),
                static_cast<uint32_t>(v[2]), static_cast<uint32_t>(v[3])};
      return true;
    }
    return Bad(why, "unknown key " + key);
  }

  bool VolumeKey(const std::string& key, const std::string& value, std::string* why) {
    SimVolumeSpec& v = d_->volumes.back();
    if (key == "extent") {
      std::vector<std::string> w = Words(value);
      uint64_t drive = 0, offset = 0, length = 0;
      // The word count is tested first, so w[0] to w[2] exist when they are parsed.
      if (w.size() != 3 || !ParseU64(w[0], &drive) || drive > 255 ||
          !ParseU64(w[1], &offset) || !ParseU64(w[2], &length) || length == 0)
        return Bad(why, "extent is: drive offset length (length above 0)");
      uint64_t end = 0;
      // Keeps the end of an extent within a signed 64-bit offset: offset 9223372036854775807 with
      // length 1 is refused, although the unsigned sum does not overflow.
      if (__builtin_add_overflow(offset, length, &end) || end > INT64_MAX)
        return Bad(why, "extent too large");
      if (v.extents.size() >= 32) return Bad(why, "too many extents");
      // Whether the drive exists is left to Finish, so a volume may come before its drive in the
      // text.
      v.extents.push_back({static_cast<uint32_t>(drive), offset, length});
      return true;
    }
    if (key == "free") {
      if (!ParseU64(value, &v.freeBytes)) return Bad(why, "bad free size");
      // Tells a stated free size of 0 from one that was not given.
      v.hasFreeBytes = true;
      return true;
    }
    return Bad(why, "unknown key " + key);
  }

  // Runs once after the last line, when all sections are known and their order in the text no
  // longer matters.
  bool Finish(std::string* why) {
    for (const SimDriveSpec& s : d_->drives) {
      if (s.imagePath.empty())
        return Bad(why, "drive " + std::to_string(s.number) + " has no image");
      // kBridgeSat is also the default, so an explicit "sat" on another bus cannot be told from a
      // missing key and passes.
      if (s.busType != kBusTypeUsb && s.bridge != SimDriveSpec::kBridgeSat)
        return Bad(why, "drive " + std::to_string(s.number) + ": a bridge needs bus usb");
    }
    for (const SimVolumeSpec& v : d_->volumes) {
      const std::string name = std::string("volume ") + v.letter;
      if (v.extents.empty()) return Bad(why, name + " has no extent");
      for (const DiskExtent& e : v.extents) {
        auto it = std::find_if(d_->drives.begin(), d_->drives.end(),
                               [&e](const SimDriveSpec& s) {
                                 return s.number == static_cast<int>(e.diskNumber);
                               });
        if (it == d_->drives.end())
          return Bad(why, name + " lies on a drive that is not listed");
        // Subtracting avoids a sum that could overflow, and the first test keeps the subtraction
        // from wrapping. In an image of 1000 bytes, offset 600 takes a length of 400 but not 401.
        if (e.offset > it->imageSize || e.length > it->imageSize - e.offset)
          return Bad(why, name + " ends beyond its drive's image");
      }
    }
    // Sorting has to wait until here: while lines are parsed, back() must remain the entry of the
    // open section. Numbers and letters are unique by now, so the order is fully determined.
    std::sort(d_->drives.begin(), d_->drives.end(),
              [](const SimDriveSpec& a, const SimDriveSpec& b) { return a.number < b.number; });
    std::sort(d_->volumes.begin(), d_->volumes.end(),
              [](const SimVolumeSpec& a, const SimVolumeSpec& b) { return a.letter < b.letter; });
    return true;
  }

  std::string baseDir_;
  // Not owned; it must outlive the parser.
  MachineDescription* d_;
  Section section_ = kNone;
};

}  // namespace

bool ParseMachineDescription(const std::string& text, const std::string& baseDir,
                             MachineDescription* description, std::string* error) {
  *description = MachineDescription();
  Parser parser(baseDir, description);
  // Run fills the description as it goes, so a failed parse is wiped below and the caller gets a
  // default one, not half of the text.
  if (parser.Run(text, error)) return true;
  *description = MachineDescription();
  return false;
}

}  // namespace plat
