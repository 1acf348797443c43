// The kit's plugin base. The context and the session worker call a plugin's
// hooks at fixed moments: initialisation, start-up, the login and pull
// exchanges with the log service, the game player's login and logout,
// pause, focus and destruction. Every hook does nothing by default; the four
// service hooks return a completed task.
//
//   class MyPlugin : public ZuPlugin {
//     void OnStartUp() override { _logger().Info("started"); }
//     tasks::Task<void> OnTesselPullParam(proto::LogSrvPullReq& req) override { ...; co_return; }
//   };
//   auto plugin = TesselContext::Instance()->AddPlugin<MyPlugin>();
//
// Plugins are made by the plugin manager (std::make_shared, so they can
// schedule themselves for per-frame calls). The reply hooks run on pool
// threads and must hand engine work to the main thread; the other hooks run
// on the main thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "proto/logsrv_api.pb.h"
#include "tasks/task.h"
#include "tessel/tessel_lifecycle_observer.h"

namespace Zuvanti::Tessel::Core {

class IZuLogger;
class TesselContext;

// The game's extra login parameters, ordered by key.
using TesselExtraParams = std::map<std::string, std::string>;

class ZuPlugin : public IOnUpdateObserver, public std::enable_shared_from_this<ZuPlugin> {
 public:
  ZuPlugin() = default;
  ~ZuPlugin() override = default;
  ZuPlugin(const ZuPlugin&) = delete;
  ZuPlugin& operator=(const ZuPlugin&) = delete;

  // The owning context; empty before the manager adds the plugin and once
  // the context is gone.
  std::shared_ptr<TesselContext> ctx() const { return ctx_.lock(); }

  virtual void Initialize() {}
  virtual void Destroy() {}
  virtual void OnStartUp() {}
  void OnUpdate() override {}
  virtual void OnAppFocus(bool /*focusState*/) {}
  virtual void OnAppPause(bool /*pauseStatus*/) {}
  // Before each login request is sent; the plugin may add to the request.
  virtual tasks::Task<void> OnTesselLoginParam(zuvanti::tessel::proto::LogSrvLoginReq& req);
  // After each login reply, success or not (pool thread).
  virtual tasks::Task<void> OnTesselLoginRsp(const zuvanti::tessel::proto::LogSrvLoginRsp& rsp);
  virtual tasks::Task<void> OnTesselPullParam(zuvanti::tessel::proto::LogSrvPullReq& req);
  virtual tasks::Task<void> OnTesselPullRsp(const zuvanti::tessel::proto::LogSrvPullRsp& rsp);
  virtual void OnGamePlayerLogin(const std::string& /*uid*/,
                                 const std::optional<TesselExtraParams>& /*extraParams*/) {}
  virtual void OnGamePlayerLogout() {}

  // From now on OnUpdate runs once a frame (the lifecycle observer of
  // TesselContext::Instance()). Main thread; the plugin must be owned by a
  // std::shared_ptr.
  void ScheduleUpdate();
  void UnscheduleUpdate();
  // Runs the action; an error is logged at error level and goes no further.
  void InvokeWithTryCatch(const std::function<void()>& action);

 protected:
  // Tagged with the plugin's own class name, prefix "Tessel"; made on first
  // use (a base constructor cannot see the concrete class).
  IZuLogger& _logger() const;

 private:
  friend class TesselPluginMgr;

  std::weak_ptr<TesselContext> ctx_;  // written once by the manager, before the plugin is listed
  mutable std::once_flag loggerOnce_;
  mutable std::shared_ptr<IZuLogger> logger_;
};

// A task that has completed: what the service hooks return by default.
tasks::Task<void> CompletedTask();

}  // namespace Zuvanti::Tessel::Core
