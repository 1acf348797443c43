/*
 * Gives the plugin base its defaults: service hooks that do nothing, a logger made on first use,
 * and per-frame scheduling through the context's lifecycle observer, which is skipped when there
 * is none.
 */
#include "tessel/zu_plugin.h"

#include "tessel/tessel_context.h"
#include "tessel/zu_logger.h"

namespace Zuvanti::Tessel::Core {

namespace proto = zuvanti::tessel::proto;

tasks::Task<void> CompletedTask() {
  co_return;
}

tasks::Task<void> ZuPlugin::OnTesselLoginParam(proto::LogSrvLoginReq&) {
  return CompletedTask();
}

tasks::Task<void> ZuPlugin::OnTesselLoginRsp(const proto::LogSrvLoginRsp&) {
  return CompletedTask();
}

tasks::Task<void> ZuPlugin::OnTesselPullParam(proto::LogSrvPullReq&) {
  return CompletedTask();
}

tasks::Task<void> ZuPlugin::OnTesselPullRsp(const proto::LogSrvPullRsp&) {
  return CompletedTask();
}

IZuLogger& ZuPlugin::_logger() const {
  // Hooks on pool threads and on the main thread may ask for the logger at the same moment. If
  // making it throws, the flag stays unset and the next call tries again.
  std::call_once(loggerOnce_, [this] {
    auto logger = ZuLogger::GetLogger(*this);
    logger->WithPrefixTag(ZuLogger::TESSEL_TAG);
    logger_ = std::move(logger);
  });
  return *logger_;
}

void ZuPlugin::ScheduleUpdate() {
  if (auto observer = TesselContext::Instance()->lifecycleObserver())
    observer->ScheduleUpdate(shared_from_this());
}

void ZuPlugin::UnscheduleUpdate() {
  if (auto observer = TesselContext::Instance()->lifecycleObserver())
    observer->UnscheduleUpdate(shared_from_this());
}

void ZuPlugin::InvokeWithTryCatch(const std::function<void()>& action) {
  try {
    // An empty action is skipped, where calling it would throw std::bad_function_call.
    if (action) action();
  } catch (const std::exception& e) {
    _logger().Error(e);
  } catch (...) {
    _logger().Error("the action failed with a non-standard error");
  }
}

}  // namespace Zuvanti::Tessel::Core
