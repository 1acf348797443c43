// The logger plugin: everything the engine logs goes, scrambled, into hourly
// client-log files per game player, which are uploaded when the log service
// opens a time window or the scripts force it.
//
//   ctx->AddPlugin(di::KeyOf<ZuLoggerPlugin>());          // the scripts:
//   AddPlugin(Zuvanti.Tessel.Logger.ZuLoggerPlugin) ctx->StartUp();                                        //
//   the file writer starts ctx->OnGamePlayerLogin("u1", TesselExtraParams{{"Platform", "android"}});
//   ctx->GetPlugin<ZuLoggerPlugin>()->ForceUploadAllLogs();   // the last 24 hours
//
// Initialize needs the scramble key (ZuLoggerConfig); without it the plugin
// stays without a manager and its hooks do nothing. Main thread, except the
// pull-reply hook (a pool thread).
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "tessel/logger/zu_log_manager.h"
#include "tessel/zu_plugin.h"

namespace Zuvanti::Tessel::Logger {

class ZuLoggerPlugin : public Core::ZuPlugin {
 public:
  ZuLoggerPlugin() = default;

  void Initialize() override;
  void OnStartUp() override;
  void Destroy() override;
  // UID and Platform of the current player, empty when there is none.
  tasks::Task<void> OnTesselPullParam(zuvanti::tessel::proto::LogSrvPullReq& req) override;
  // An enabled ClientLogCfg opens the upload window and starts a pass;
  // anything else closes the window.
  tasks::Task<void> OnTesselPullRsp(const zuvanti::tessel::proto::LogSrvPullRsp& rsp) override;
  // "Platform" and "Environment" of the extra parameters, empty when absent.
  void OnGamePlayerLogin(const std::string& uid,
                         const std::optional<Core::TesselExtraParams>& extraParams) override;
  void OnGamePlayerLogout() override;
  // Flushes, ends the open file and wakes the uploader for the last 24 hours
  // (forced passes every 15 s from then on).
  void ForceUploadAllLogs();

  // Null before Initialize (and when it failed).
  std::shared_ptr<ZuLogManager> logManager() const { return logManager_.load(); }

 private:
  std::atomic<std::shared_ptr<ZuLogManager>> logManager_;
};

}  // namespace Zuvanti::Tessel::Logger
