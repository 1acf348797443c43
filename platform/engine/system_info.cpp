#include "engine/system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace engine {

namespace {

std::string Trim(std::string s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// The value of the first "<field> : value" line of /proc/cpuinfo.
std::string CpuInfoField(const std::string& field) {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (Trim(line.substr(0, colon)) == field) return Trim(line.substr(colon + 1));
  }
  return {};
}

std::uint64_t Fnv1a(const std::string& s, std::uint64_t seed) {
  std::uint64_t h = seed;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string MachineIdentifier() {
  std::string source;
  std::ifstream id("/etc/machine-id");
  std::getline(id, source);
  source = Trim(source);
  if (source.empty()) {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) source = host;
  }
  char out[33];
  std::snprintf(out, sizeof out, "%016llx%016llx",
                static_cast<unsigned long long>(Fnv1a("zu-device:" + source, 1469598103934665603ull)),
                static_cast<unsigned long long>(Fnv1a("zu-device:" + source, 0x84222325cbf29ce4ull)));
  return out;
}

std::mutex g_infoMutex;
std::optional<SystemInfoValues> g_info;  // guarded by g_infoMutex; filled on first use

SystemInfoValues Snapshot() {
  std::lock_guard lock(g_infoMutex);
  if (!g_info) g_info = SystemInfo::HostValues();
  return *g_info;
}

}  // namespace

SystemInfoValues SystemInfo::HostValues() {
  SystemInfoValues v;
  utsname u{};
  if (uname(&u) == 0) {
    v.operatingSystem = std::string(u.sysname) + " " + u.release;
    v.deviceModel = std::string("Headless ") + u.machine;
  } else {
    v.operatingSystem = "Linux";
    v.deviceModel = "Headless";
  }
  v.processorType = CpuInfoField("model name");
  if (v.processorType.empty()) v.processorType = CpuInfoField("Hardware");
  if (v.processorType.empty()) v.processorType = u.machine[0] ? u.machine : "unknown";
  const unsigned cores = std::thread::hardware_concurrency();
  v.processorCount = cores > 0 ? static_cast<int>(cores) : 1;
  try {
    const std::string mhz = CpuInfoField("cpu MHz");
    v.processorFrequency = mhz.empty() ? 0 : static_cast<int>(std::stod(mhz));
  } catch (...) {
    v.processorFrequency = 0;
  }
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0)
    v.systemMemorySize = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
  v.graphicsMemorySize = 0;
  v.graphicsDeviceName = "Null Device";
  v.graphicsPixelFillrate = -1;
  v.deviceUniqueIdentifier = MachineIdentifier();
  return v;
}

std::string SystemInfo::deviceModel() {
  return Snapshot().deviceModel;
}
std::string SystemInfo::operatingSystem() {
  return Snapshot().operatingSystem;
}
std::string SystemInfo::processorType() {
  return Snapshot().processorType;
}
int SystemInfo::processorCount() {
  return Snapshot().processorCount;
}
int SystemInfo::processorFrequency() {
  return Snapshot().processorFrequency;
}
int SystemInfo::systemMemorySize() {
  return Snapshot().systemMemorySize;
}
int SystemInfo::graphicsMemorySize() {
  return Snapshot().graphicsMemorySize;
}
std::string SystemInfo::graphicsDeviceName() {
  return Snapshot().graphicsDeviceName;
}
int SystemInfo::graphicsPixelFillrate() {
  return Snapshot().graphicsPixelFillrate;
}
std::string SystemInfo::deviceUniqueIdentifier() {
  return Snapshot().deviceUniqueIdentifier;
}
bool SystemInfo::is64BitProcess() {
  return Snapshot().is64BitProcess;
}

SystemInfoValues SystemInfo::Values() {
  return Snapshot();
}

void SystemInfo::Set(SystemInfoValues values) {
  std::lock_guard lock(g_infoMutex);
  g_info = std::move(values);
}

void SystemInfo::ResetForTests() {
  std::lock_guard lock(g_infoMutex);
  g_info.reset();
}

}  // namespace engine
