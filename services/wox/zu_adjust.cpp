/*
 * Connects the game's Lua scripts to the attribution kit: starts it from the plugin's settings,
 * then answers questions about device ids and the deferred deep link. Initialize comes first and
 * gives the kit the handlers through which its later reports arrive. The id getters ask the
 * preference store first, then the kit, and an id found there is stored for next time. Store
 * access and script callbacks belong on the main thread, so work started by a kit reply is queued
 * there. A deep link is held in memory, with one waiting callback at most.
 */
#include "services/wox/zu_adjust.h"

#include <stdexcept>
#include <utility>

#include "core/game_settings.h"
#include "core/zu_android_jni_utils.h"
#include "core/zu_async_utils.h"
#include "core/zu_player_prefs.h"
#include "script/lua_function_helper.h"
#include "services/wox/wox_prefs_key.h"
#include "tasks/frame_waits.h"
#include "tasks/main_loop.h"
#include "tasks/main_thread_check.h"
#include "tasks/thread_switch.h"

namespace ZuFramework {

namespace att = kits::attribution;

namespace {

// Absent and empty count alike as no id, so an empty reply is not stored and cannot block a later
// real one.
bool IsEmpty(const std::optional<std::string>& text) {
  return !text || text->empty();
}

// The frame loop's unscaled clock in seconds: the wall in a real run, the
// virtual clock under test, so a time-out never depends on machine speed.
double FrameClockSeconds() {
  return tasks::MainLoop::Main().Now().realTime;
}

}  // namespace

IZuLogger& ZuAdjust::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("ZuAdjust");
  return *logger;
}

// Bad settings throw before the kit is touched. The object must be owned by a shared_ptr: without
// one weak_from_this() is empty and the handlers would drop their reports.
void ZuAdjust::Initialize() {
  ZU_DCHECK_MAIN_THREAD();
  if (!setting || !setting->AdjustConfig) throw std::invalid_argument("ZuWoxSetting has no AdjustConfig");
  const ZuAdjustConfig& c = *setting->AdjustConfig;
  const auto environment = GameSettings::IsRelease() ? att::AttributionEnvironment::Production
                                                     : att::AttributionEnvironment::Sandbox;
  const std::optional<att::AttributionLogLevel> level = att::LogLevelNamed(c.LogLevel.value_or(""));
  if (!level)
    throw std::invalid_argument("AdjustConfig.LogLevel is not a level name: '" + c.LogLevel.value_or("") +
                                "'");

  att::AttributionConfig config(c.AppToken.value_or(""), environment);
  config.SetEventBufferingEnabled(c.IsEventBuffering);
  config.SetLogLevel(*level);
  if (c.AppSecret && c.AppSecret->size() == 5) {
    const auto& s = *c.AppSecret;
    config.SetAppSecret(att::AppSecret{s[0], s[1], s[2], s[3], s[4]});
  }
  config.SetLaunchDeferredDeeplink(true);
  // The kit is process-wide and may outlive this object: its reports reach
  // nothing once the object is gone.
  const std::weak_ptr<ZuAdjust> weak = weak_from_this();
  // Wraps a member function as a kit handler for whichever report type it takes. The lock keeps
  // the object alive until the member returns.
  auto with = [weak](auto member) {
    return [weak, member](const auto& report) {
      if (auto self = weak.lock()) ((*self).*member)(report);
    };
  };
  config.SetDeferredDeeplinkDelegate(with(&ZuAdjust::DeferredDeeplinkCallback));
  if (c.DelayStart > 0) config.SetDelayStart(c.DelayStart);
  if (c.DeactivateSKAdNetworkHandling) config.DeactivateSKAdNetworkHandling();
  config.SetSessionSuccessDelegate(with(&ZuAdjust::OnSessionSuccess));
  config.SetSessionFailureDelegate(with(&ZuAdjust::OnSessionFailed));
  config.SetEventSuccessDelegate(with(&ZuAdjust::OnEventSuccess));
  config.SetEventFailureDelegate(with(&ZuAdjust::OnEventFailed));
  config.SetAttributionChangedDelegate(with(&ZuAdjust::OnAttributionChanged));

  // One attachment to the Java VM covers the three kit calls. The handlers are already set, so a
  // report made during Start has somewhere to go.
  ZuAndroidJniUtils::RunInJNIAttached([&] {
    log().Debug("Start Adjust..");
    att::AttributionKit().Start(std::move(config));
    // Logs the reply without storing it. The reply can come later, so the weak pointer is captured
    // in place of this.
    att::AttributionKit().GetGoogleAdId([weak](const std::optional<std::string>& id) {
      if (auto self = weak.lock()) self->log().Info(ZuLogValues{"GoogleADID:", id.value_or("")});
    });
    log().Info(ZuLogValues{"AdjustID:", att::AttributionKit().GetAdid().value_or("")});
  });
}

// The first id to be stored wins, but the caller gets back the id passed in, even if the store
// holds another. The key is checked inside the queued work, not here: two reports queued together
// would otherwise both find it missing and the second would overwrite the first.
std::optional<std::string> ZuAdjust::TryUpdateAdid(const std::optional<std::string>& adid) {
  if (IsEmpty(adid)) return std::nullopt;
  ZuAsyncUtils::RunInEngineThread([id = *adid] {
    if (!ZuPlayerPrefs::HasKey(WoxPrefsKey::ADJUST_ID)) ZuPlayerPrefs::SetString(WoxPrefsKey::ADJUST_ID, id);
  });
  return adid;
}

std::optional<std::string> ZuAdjust::GetAdjustId() {
  if (ZuPlayerPrefs::HasKey(WoxPrefsKey::ADJUST_ID))
    return ZuPlayerPrefs::GetString(WoxPrefsKey::ADJUST_ID, "");
  const auto adid = ZuAndroidJniUtils::RunInJNIAttached<std::optional<std::string>>(
      [] { return att::AttributionKit().GetAdid(); });
  return TryUpdateAdid(adid);
}

// Every poll runs on the main thread (the preference store is main-thread
// only): the first two at once, the later ones after each frame-loop delay.
tasks::Task<void> ZuAdjust::GetOrWaitAdjustId(lua::LuaFunctionPtr callback, std::int32_t timeoutMs) {
  ZU_DCHECK_MAIN_THREAD();
  const std::shared_ptr<ZuAdjust> self = shared_from_this();  // the wait keeps the object
  std::optional<std::string> id = GetAdjustId();
  if (!IsEmpty(id)) {
    LuaFunctionHelper::Call(callback, *id);
    co_return;
  }
  const double startSeconds = FrameClockSeconds();
  for (;;) {
    id = self->GetAdjustId();
    if (!IsEmpty(id)) break;
    co_await tasks::Delay(POLL_DELAY_SECONDS, tasks::DelayType::GameTime, tasks::FramePoint::Update);
    // Tested after the delay, so a time-out of 0 still waits once. With 250 ms and polls 0.1 s
    // apart, the loop looks at 0, 100 and 200 ms and gives up at about 300 ms without another
    // look.
    if ((FrameClockSeconds() - startSeconds) * 1000.0 >= static_cast<double>(timeoutMs)) break;
  }
  co_await tasks::SwitchToMainThread();
  LuaFunctionHelper::Call(callback, id.value_or(""));
  LuaFunctionHelper::Dispose(callback);
}

std::optional<std::string> ZuAdjust::GetIDFA() {
  if (ZuPlayerPrefs::HasKey(WoxPrefsKey::IDFA)) return ZuPlayerPrefs::GetString(WoxPrefsKey::IDFA, "");
  const auto idfa = ZuAndroidJniUtils::RunInJNIAttached<std::optional<std::string>>(
      [] { return att::AttributionKit().GetIdfa(); });
  if (IsEmpty(idfa)) return std::nullopt;
  ZuPlayerPrefs::SetString(WoxPrefsKey::IDFA, *idfa);
  return idfa;
}

void ZuAdjust::GetGoogleAdId(lua::LuaFunctionPtr callback) {
  ZU_DCHECK_MAIN_THREAD();
  if (ZuPlayerPrefs::HasKey(WoxPrefsKey::GOOGLE_ADID)) {
    LuaFunctionHelper::Call(callback, ZuPlayerPrefs::GetString(WoxPrefsKey::GOOGLE_ADID, ""));
    return;
  }
  // The reply may come on the kit's own thread: everything after it runs on
  // the main thread.
  att::AttributionKit().GetGoogleAdId([callback = std::move(callback)](const std::optional<std::string>& id) {
    // Copies the id because the kit's reference may be gone when the queued work runs. Storing
    // before calling lets the script read the id from the store in its callback.
    ZuAsyncUtils::RunInEngineThread([callback, id] {
      if (IsEmpty(id)) {
        LuaFunctionHelper::Call(callback, std::string());
        return;
      }
      ZuPlayerPrefs::SetString(WoxPrefsKey::GOOGLE_ADID, *id);
      LuaFunctionHelper::Call(callback, *id);
    });
  });
}

void ZuAdjust::GetDeeplinkURL(lua::LuaFunctionPtr callback) {
  ZU_DCHECK_MAIN_THREAD();
  if (deeplinkURL) {
    LuaFunctionHelper::Call(callback, *deeplinkURL);
    return;
  }
  if (depplinkCallback && depplinkCallback->IsAlive()) LuaFunctionHelper::Dispose(depplinkCallback);
  depplinkCallback = std::move(callback);
}

void ZuAdjust::DeferredDeeplinkCallback(const std::optional<std::string>& url) {
  ZU_DCHECK_MAIN_THREAD();
  log().Debug(ZuLogValues{"DeferredDeeplinkCallback:", url.value_or("")});
  // Set before the callback runs, so a request made from inside it is answered at once. A missing
  // link is remembered as empty text and still counts as delivered.
  deeplinkURL = url.value_or("");
  if (depplinkCallback && depplinkCallback->IsAlive()) {
    // Taken out of the field first, so the field no longer refers to the function while it runs
    // and is released.
    lua::LuaFunctionPtr pending = std::move(depplinkCallback);
    depplinkCallback.reset();
    LuaFunctionHelper::Call(pending, url);
    LuaFunctionHelper::Dispose(pending);
  }
}

void ZuAdjust::OnSessionSuccess(const att::AttributionResult& result) {
  log().Debug("OnSessionSuccess:" + result.jsonResponse);
  TryUpdateAdid(result.adid);
}

// A failure report can carry an id too, so it is used just as one from a success.
void ZuAdjust::OnSessionFailed(const att::AttributionResult& result) {
  log().Debug("OnSessionFailed:" + result.jsonResponse);
  TryUpdateAdid(result.adid);
}

void ZuAdjust::OnEventSuccess(const att::AttributionResult& result) {
  log().Debug("OnEventSuccess:" + result.jsonResponse);
  TryUpdateAdid(result.adid);
}

void ZuAdjust::OnEventFailed(const att::AttributionResult& result) {
  log().Debug("OnEventFailed:" + result.jsonResponse);
  TryUpdateAdid(result.adid);
}

void ZuAdjust::OnAttributionChanged(const att::AttributionRecord& a) {
  const std::string text = "{trackerName:" + a.trackerName + ", trackerToken:" + a.trackerToken +
                           ", network:" + a.network + ", campaign:" + a.campaign +
                           ", creative:" + a.creative + ", clickLabel:" + a.clickLabel + ", adid:" + a.adid +
                           " }";
  log().Debug(ZuLogValues{"OnAttributionChanged:", text});
  TryUpdateAdid(a.adid);
}

}  // namespace ZuFramework
