#include "tessel/tessel_session_mgr.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

#include "netio/query_encoding.h"
#include "proto/message_helpers.h"
#include "tasks/frame_waits.h"
#include "tessel/tessel_context.h"
#include "tessel/tessel_core_config.h"
#include "tessel/zu_device_info.h"
#include "tessel/zu_logger.h"
#include "tessel/zu_time_utils.h"

namespace Zuvanti::Tessel::Core {

namespace pb = zuvanti::tessel::proto;

namespace {

// A wait of real (or virtual) time that the token ends early.
auto WaitMs(std::int64_t ms, const tasks::CancellationToken& token) {
  return tasks::Delay(static_cast<double>(ms) / 1000.0, tasks::DelayType::RealTime, tasks::FramePoint::Update,
                      token);
}

// The pull interval as a wait: a value outside a 32-bit signed count of
// milliseconds is clamped into it.
std::int64_t PullIntervalMs() {
  return std::clamp<std::int64_t>(TesselCoreConfig::pullInterval.load(), 0,
                                  std::numeric_limits<std::int32_t>::max());
}

}  // namespace

IZuLogger& TesselSessionMgr::s_logger() {
  static IZuLogger& logger = ZuLogger::ClassLogger("TesselSessionMgr");
  return logger;
}

TesselSessionMgr::TesselSessionMgr(std::weak_ptr<TesselContext> ctx)
    : session_(std::make_shared<Session>()),
      loginRequest(MakeLoginRequest(session_)),
      pullRequest(MakePullRequest(session_)) {
  session_->ctx = std::move(ctx);
}

std::optional<std::string> TesselSessionMgr::accessToken() const {
  std::lock_guard lock(session_->tokenMutex);
  if (!session_->accessToken) return std::nullopt;
  return *session_->accessToken;
}

// ---- The two endpoints

std::shared_ptr<TesselSessionMgr::LoginRequest> TesselSessionMgr::MakeLoginRequest(
    const std::shared_ptr<Session>& session) {
  auto login = std::make_shared<LoginRequest>("TesselLogin", "login", true);
  login->RequestParam([session](tasks::CancellationToken) { return BuildLoginReq(session); })
      .ResponseParser(&pb::Parse<pb::LogSrvLoginRsp>)
      .OnResponse([session](const pb::LogSrvLoginRsp& rsp) { return OnLoginRsp(session, rsp); });
  return login;
}

std::shared_ptr<TesselSessionMgr::PullRequest> TesselSessionMgr::MakePullRequest(
    const std::shared_ptr<Session>& session) {
  auto pull = std::make_shared<PullRequest>("TesselPull", "pull", false);
  pull->RequestParam([session](tasks::CancellationToken) { return BuildPullReq(session); })
      .QueryString([session] { return PullQuery(*session); })
      .ResponseParser(&pb::Parse<pb::LogSrvPullRsp>)
      .OnResponse([session](const pb::LogSrvPullRsp& rsp) { return OnPullRsp(session, rsp); });
  return pull;
}

// Main thread, for every attempt that sends. The token is not used: the
// first attempt waits for the device's verification however long it takes.
tasks::Task<pb::LogSrvLoginReq> TesselSessionMgr::BuildLoginReq(std::shared_ptr<Session> session) {
  const tasks::Task<std::string> deviceIdReading = ZuDeviceInfo::DeviceID();
  std::string deviceId = co_await deviceIdReading;
  const tasks::Task<pb::DeviceInfo> deviceReading = ZuDeviceInfo::GetDeviceInfo();
  pb::DeviceInfo device = co_await deviceReading;
  const tasks::Task<pb::AppInfo> appReading = ZuDeviceInfo::GetAppInfo();
  pb::AppInfo app = co_await appReading;

  // A context destroyed while the device was being verified sends nothing.
  const std::shared_ptr<TesselContext> ctx = session->ctx.lock();
  if (!ctx || ctx->isDestroyed()) throw tasks::TaskCanceled("the context is gone: no login");
  const std::shared_ptr<TesselCoreConfig> config = ctx->config();
  if (!config) throw std::logic_error("TesselCoreConfig is not loaded: no login");
  pb::LogSrvLoginReq req;
  req.set_appid(config->appId);
  req.set_appsecret(config->appSecret);
  req.set_deviceid(std::move(deviceId));
  *req.mutable_deviceinfo() = std::move(device);
  *req.mutable_appinfo() = std::move(app);
  if (const auto plugins = ctx->pluginMgr()) {
    const tasks::Task<void> hooks =
        plugins->ForEachPluginDoAsync([&req](ZuPlugin& plugin) { return plugin.OnTesselLoginParam(req); });
    co_await hooks;
  }
  co_return req;
}

// Pool thread, for every decoded login reply. A reply without Head is a
// failure (the message would read as code 0 otherwise); a success without
// Cfg keeps the pull interval.
tasks::Task<bool> TesselSessionMgr::OnLoginRsp(std::shared_ptr<Session> session,
                                               const pb::LogSrvLoginRsp& rsp) {
  const bool success = rsp.has_head() && rsp.head().code() == 0;
  if (success) {
    {
      std::lock_guard lock(session->tokenMutex);
      session->accessToken = std::make_shared<const std::string>(rsp.accesstoken());
    }
    session->isLoggedIn.store(true);
    if (rsp.has_cfg()) TesselCoreConfig::pullInterval.store(rsp.cfg().pullinterval());
    ZuTimeUtils::UpdateServerTime(rsp.svrtimestamp());
  }
  if (const auto ctx = session->ctx.lock()) {
    if (const auto plugins = ctx->pluginMgr()) {
      const tasks::Task<void> hooks =
          plugins->ForEachPluginDoAsync([&rsp](ZuPlugin& plugin) { return plugin.OnTesselLoginRsp(rsp); });
      co_await hooks;
    }
  }
  co_return success;
}

tasks::Task<pb::LogSrvPullReq> TesselSessionMgr::BuildPullReq(std::shared_ptr<Session> session) {
  pb::LogSrvPullReq req;
  if (const auto ctx = session->ctx.lock()) {
    if (const auto plugins = ctx->pluginMgr()) {
      const tasks::Task<void> hooks =
          plugins->ForEachPluginDoAsync([&req](ZuPlugin& plugin) { return plugin.OnTesselPullParam(req); });
      co_await hooks;
    }
  }
  co_return req;
}

// The head of a pull reply is not examined: the plugins judge it.
tasks::Task<bool> TesselSessionMgr::OnPullRsp(std::shared_ptr<Session> session,
                                              const pb::LogSrvPullRsp& rsp) {
  if (const auto ctx = session->ctx.lock()) {
    if (const auto plugins = ctx->pluginMgr()) {
      const tasks::Task<void> hooks =
          plugins->ForEachPluginDoAsync([&rsp](ZuPlugin& plugin) { return plugin.OnTesselPullRsp(rsp); });
      co_await hooks;
    }
  }
  co_return true;
}

// Percent-encoded, so a token with "+", "/" or "&" reaches the service as it
// was issued; a URL-safe token goes out unchanged.
std::string TesselSessionMgr::PullQuery(const Session& session) {
  std::shared_ptr<const std::string> token;
  {
    std::lock_guard lock(session.tokenMutex);
    token = session.accessToken;
  }
  return "AccessToken=" + netio::EncodeQueryValue(token ? *token : std::string());
}

// ---- The worker

tasks::Task<void> TesselSessionMgr::StartWorker(tasks::CancellationToken cancellationToken) {
  const auto self = shared_from_this();  // alive across the waits
  try {
    const tasks::Task<void> loggingIn = WaitForTesselLoggedInTillDeath(cancellationToken);
    co_await loggingIn;
    co_await WaitMs(FIRST_PULL_DELAY_MS, cancellationToken);
    const tasks::Task<void> pulling = PullLoop(cancellationToken);
    co_await pulling;
  } catch (const tasks::TaskCanceled&) {
    // Stopped by the token (or by a context that went away): the normal end.
  }
  s_logger().Info("worker stopped");
}

tasks::Task<void> TesselSessionMgr::WaitForTesselLoggedInTillDeath(
    tasks::CancellationToken cancellationToken) {
  const auto self = shared_from_this();
  std::int64_t delaySeconds = LOGIN_RETRY_STEP_SECONDS;
  while (!isLoggedIn() && !cancellationToken.IsCancellationRequested()) {
    const tasks::Task<LoginRequest::Result> attempt = loginRequest->GetResultAsync(cancellationToken);
    const LoginRequest::Result result = co_await attempt;
    if (result.first) co_return;
    co_await WaitMs(delaySeconds * 1000, cancellationToken);
    delaySeconds = std::min<std::int64_t>(delaySeconds + LOGIN_RETRY_STEP_SECONDS, LOGIN_RETRY_MAX_SECONDS);
  }
}

tasks::Task<void> TesselSessionMgr::PullLoop(tasks::CancellationToken cancellationToken) {
  const auto self = shared_from_this();
  while (!cancellationToken.IsCancellationRequested()) {
    const tasks::Task<PullRequest::Result> pulling = pullRequest->GetResultAsync(cancellationToken);
    co_await pulling;
    // Read anew for every wait, measured from the end of the pull.
    co_await WaitMs(PullIntervalMs(), cancellationToken);
  }
}

tasks::Task<bool> TesselSessionMgr::WaitForTesselLoggedIn(tasks::CancellationToken cancellationToken) {
  const auto self = shared_from_this();
  if (isLoggedIn()) co_return true;
  const tasks::Task<LoginRequest::Result> attempt = loginRequest->GetResultAsync(cancellationToken);
  const LoginRequest::Result result = co_await attempt;
  co_return result.first;
}

}  // namespace Zuvanti::Tessel::Core
