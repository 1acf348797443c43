// What the device reports about itself: model, operating system, memory,
// processor, graphics device and a device identifier.
//
//   auto mb = engine::SystemInfo::systemMemorySize();
//   engine::SystemInfoValues v = engine::SystemInfo::Values();
//   v.graphicsDeviceName = "Adreno (TM) 640";
//   engine::SystemInfo::Set(v);                  // a test describes the device it needs
//
// The defaults describe the machine the program runs on (processor count,
// type and frequency, memory, operating system); a headless run has no
// graphics device ("Null Device", 0 MB, fill rate unknown). Process-wide; any
// thread may read; set on the main thread.
#pragma once

#include <string>

namespace engine {

struct SystemInfoValues {
  std::string deviceModel;
  std::string operatingSystem;  // name and version
  std::string processorType;
  int processorCount = 1;
  int processorFrequency = 0;  // MHz; 0 when unknown
  int systemMemorySize = 0;    // MB
  int graphicsMemorySize = 0;  // MB
  std::string graphicsDeviceName;
  int graphicsPixelFillrate = -1;  // megapixels per second; -1 when unknown
  std::string deviceUniqueIdentifier;
  bool is64BitProcess = sizeof(void*) == 8;
};

class SystemInfo {
 public:
  static std::string deviceModel();
  static std::string operatingSystem();
  static std::string processorType();
  static int processorCount();
  static int processorFrequency();
  static int systemMemorySize();
  static int graphicsMemorySize();
  static std::string graphicsDeviceName();
  static int graphicsPixelFillrate();
  // Stable for the machine: derived from its machine id (or host name), never the id itself.
  static std::string deviceUniqueIdentifier();
  static bool is64BitProcess();

  static SystemInfoValues Values();
  static void Set(SystemInfoValues values);
  // Back to the values read from this machine.
  static void ResetForTests();
  // What this machine reports, as used for the defaults.
  static SystemInfoValues HostValues();
};

}  // namespace engine
