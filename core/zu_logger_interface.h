// The scripts' logger: lines tagged [L], one shared logger without a class tag.
//
//   ZuLoggerInterface::Log(ZuLogLevel::ERROR, "boom");   // 09:05:03.042+00[Error][L] boom
//   ZuLoggerInterface::setLogLevel(ZuLogLevel::WARN);    // also what the framework writes
//   const auto& texts = ZuLoggerInterface::getLogLevelDesc();  // same array every call
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/zu_logger.h"

namespace ZuFramework {

class ZuLoggerInterface {
 public:
  ZuLoggerInterface() = default;

  static void Log(ZuLogLevel level, std::string_view message);
  static void setLogLevel(ZuLogLevel level);
  // "Debug", "Info", "Warning", "Event", "Error"; the same array object each call.
  static const std::vector<std::string>& getLogLevelDesc();

  static IZuLogger& s_logger();
};

}  // namespace ZuFramework
