#include "storage_test_util.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/storage/simulated_machine.h"

extern char** environ;

namespace storage_test {

TempDir::TempDir() {
  char tmpl[] = "/tmp/storage_test.XXXXXX";
  char* made = mkdtemp(tmpl);
  if (made) path_ = made;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                              std::istreambuf_iterator<char>());
}

std::vector<uint8_t> PatternBytes(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<uint8_t>((i * 7 + seed) ^ (i >> 12));
  return bytes;
}

MachineScope::MachineScope(const std::string& descriptionPath) {
  setenv(plat::kMachineEnvironmentVariable, descriptionPath.c_str(), 1);
  plat::ReloadMachineForTesting();
}

MachineScope::~MachineScope() {
  unsetenv(plat::kMachineEnvironmentVariable);
  plat::ReloadMachineForTesting();
}

int RunProgram(const std::vector<std::string>& argv, std::string* out) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return -1;
  }
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buf, sizeof(buf))) > 0) text.append(buf, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

base::string16 Wide(const std::string& ascii) {
  return base::string16(ascii.begin(), ascii.end());
}

std::string WriteStandardMachine(const TempDir& dir) {
  WriteFile(dir.File("disk0.img"), PatternBytes(8 * kMiB, 1));
  WriteFile(dir.File("disk2.img"), PatternBytes(4 * kMiB, 2));
  WriteFile(dir.File("disk3.img"), PatternBytes(1 * kMiB, 3));
  WriteFile(dir.File("id.bin"), PatternBytes(512, 9));
  WriteFile(dir.File("smart.bin"), PatternBytes(512, 10));
  WriteFile(dir.File("thr.bin"), PatternBytes(512, 11));
  WriteFile(dir.File("nid.bin"), PatternBytes(4096, 12));
  WriteFile(dir.File("health.bin"), PatternBytes(512, 13));
  const std::string description = dir.File("machine.ini");
  WriteText(description,
            "# test machine\n"
            "[machine]\n"
            "windows = 6.1.7601\n"
            "service_pack = Service Pack 1\n"
            "system_drive = D\n"
            "[drive 0]\n"
            "image = disk0.img\n"
            "model = Fixture Disk\n"
            "identify = id.bin\n"
            "smart_data = smart.bin\n"
            "smart_thresholds = thr.bin\n"
            "[drive 2]\n"
            "image = disk2.img\n"
            "bus = usb\n"
            "removable = 1\n"
            "model = USB Stick\n"
            "serial = USB42\n"
            "firmware = 2.10\n"
            "sector_size = 4096\n"
            "[drive 3]\n"
            "image = disk3.img\n"
            "bus = usb\n"
            "bridge = jmicron-nvme\n"
            "nvme_identify = nid.bin\n"
            "nvme_health = health.bin\n"
            "pcie_link = 3 4 3 2\n"
            "[volume D]\n"
            "extent = 0 1048576 2097152\n"
            "free = 1000\n"
            "[volume E]\n"
            "extent = 0 4194304 1048576\n"
            "extent = 2 0 1048576\n"
            "[volume F]\n"
            "extent = 2 1048576 1048576\n");
  return description;
}

}  // namespace storage_test
