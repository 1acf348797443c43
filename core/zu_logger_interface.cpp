#include "core/zu_logger_interface.h"

namespace ZuFramework {

IZuLogger& ZuLoggerInterface::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = [] {
    auto l = ZuLogger::GetLogger("");
    l->WithPrefixTag("L");
    return l;
  }();
  return *logger;
}

void ZuLoggerInterface::Log(ZuLogLevel level, std::string_view message) {
  s_logger().doLog(level, message);
}

void ZuLoggerInterface::setLogLevel(ZuLogLevel level) {
  s_logger().setLogLevel(level);
}

const std::vector<std::string>& ZuLoggerInterface::getLogLevelDesc() {
  static std::vector<std::string> levelDescArr(5);
  for (int i = 1; i <= 5; ++i) levelDescArr[i - 1] = s_logger().getLevelDesc(static_cast<ZuLogLevel>(i));
  return levelDescArr;
}

}  // namespace ZuFramework
