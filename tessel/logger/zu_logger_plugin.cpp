/*
 * Connects the plugin's hooks to the log manager, which does the receiving, writing and uploading.
 * Initialize creates the manager and OnStartUp starts its worker; the login, pull and force hooks
 * then pass on player fields, the upload window and triggers. The manager sits in an atomic
 * pointer, and each hook takes its own reference and tests it for null.
 */
#include "tessel/logger/zu_logger_plugin.h"

#include "tessel/logger/zu_logger_config.h"
#include "tessel/zu_logger.h"
#include "tessel/zu_time_utils.h"

namespace Zuvanti::Tessel::Logger {

namespace proto = zuvanti::tessel::proto;

namespace {

std::string ParamOrEmpty(const std::optional<Core::TesselExtraParams>& params, const char* key) {
  if (!params) return {};
  auto found = params->find(key);
  return found == params->end() ? std::string() : found->second;
}

}  // namespace

void ZuLoggerPlugin::Initialize() {
  _logger().Info("Initialize");
  ZuLoggerConfig::Initialize();
  // Reached only when the key was read. The manager is published last, so other threads can't see
  // one that isn't receiving yet.
  auto manager = ZuLogManager::Create(ctx());
  manager->StartReceiving();
  logManager_.store(std::move(manager));
}

void ZuLoggerPlugin::OnStartUp() {
  _logger().Info("StartUp");
  if (auto manager = logManager()) manager->StartWorker();
}

void ZuLoggerPlugin::Destroy() {
  _logger().Info("Destroy");
  if (auto manager = logManager()) manager->Destroy();
}

// Not a coroutine: the request is filled before the function returns, so the reference is not used
// afterwards.
tasks::Task<void> ZuLoggerPlugin::OnTesselPullParam(proto::LogSrvPullReq& req) {
  if (auto manager = logManager()) {
    const ZuLogManager::PlayerFields player = manager->player();
    req.set_uid(player.gamePlayerUID.value_or(""));
    req.set_platform(player.gamePlatform.value_or(""));
  }
  return Core::CompletedTask();
}

tasks::Task<void> ZuLoggerPlugin::OnTesselPullRsp(const proto::LogSrvPullRsp& rsp) {
  if (auto manager = logManager()) {
    if (rsp.has_clientlogcfg() && rsp.clientlogcfg().enabled()) {
      // The pair first, so the pass that the trigger starts sees it whole.
      manager->SetUploadWindow(rsp.clientlogcfg().logtimestart(), rsp.clientlogcfg().logtimeend());
      manager->uploadFilesTrigger.Set();
    } else {
      manager->SetUploadWindow(0, 0);
    }
  }
  return Core::CompletedTask();
}

void ZuLoggerPlugin::OnGamePlayerLogin(const std::string& uid,
                                       const std::optional<Core::TesselExtraParams>& extraParams) {
  if (auto manager = logManager()) {
    manager->OnGamePlayerLogin(uid, ParamOrEmpty(extraParams, "Platform"),
                               ParamOrEmpty(extraParams, "Environment"));
  }
}

void ZuLoggerPlugin::OnGamePlayerLogout() {
  if (auto manager = logManager()) manager->OnGamePlayerLogout();
}

void ZuLoggerPlugin::ForceUploadAllLogs() {
  _logger().Event("Force upload all logs requested");
  auto manager = logManager();
  if (!manager) return;
  manager->FlushToFile();
  const std::int64_t now = Core::ZuTimeUtils::CurrentUnixMs();
  // The window must be set before the triggers that start a pass. It is fixed at the moment of the
  // call: at 15:30 it covers the files from hour 15 of the day before through hour 15 today.
  manager->SetUploadWindow(now - ZuLogManager::FORCE_UPLOAD_SPAN_MS, now);
  manager->forceUploadAllLogsTrigger.Set();
  // The uploader skips the file being written, so the writer has to end it before its lines can be
  // sent.
  manager->forceWriteToNewFileTrigger.Set();
  // A waiting uploader wakes now and sees the force request.
  manager->RequestUploadFile();
}

}  // namespace Zuvanti::Tessel::Logger
