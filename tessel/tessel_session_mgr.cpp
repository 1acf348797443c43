#include "tessel/tessel_session_mgr.h"

#include "tessel/zu_logger.h"

namespace Zuvanti::Tessel::Core {

IZuLogger& TesselSessionMgr::s_logger() {
  static IZuLogger& logger = ZuLogger::ClassLogger("TesselSessionMgr");
  return logger;
}

tasks::Task<void> TesselSessionMgr::StartWorker(tasks::CancellationToken token) {
  const int number = ++startedWorkers_;
  s_logger().Debug("StartWorker " + std::to_string(number));
  token.ThrowIfCancellationRequested();
  co_return;
}

}  // namespace Zuvanti::Tessel::Core
