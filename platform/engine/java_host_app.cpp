#include "engine/java_host_app.h"

#include <chrono>

#include "engine/application.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/java_bridge.h"
#include "engine/method_argument.h"
#include "tasks/main_loop.h"

namespace engine {

namespace {

std::mutex g_currentMutex;
std::shared_ptr<AndroidHostApp> g_current;  // guarded by g_currentMutex

const std::string& TextArg(const JavaCall& call, std::size_t i) {
  if (call.args.size() <= i)
    throw JavaException("java.lang.IllegalArgumentException",
                        call.member + " expects argument " + std::to_string(i + 1));
  return call.args[i].AsString();
}

JavaValue Nullable(const std::optional<std::string>& text) {
  return text ? JavaValue(*text) : JavaValue::Null(JavaType::String);
}

// Any thread: on the virtual clock the frame's real time as the main loop
// publishes it (the engine's own field changes under a ticking main thread);
// on the wall clock the engine's real time, which reads only the start.
std::int64_t ElapsedMillis() {
  if (Engine* engine = Engine::Current()) {
    const double seconds =
        engine->virtualClock() ? tasks::MainLoop::Main().Now().realTime : engine->realtimeSinceStartup();
    return static_cast<std::int64_t>(seconds * 1000.0);
  }
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

std::shared_ptr<AndroidHostApp> AndroidHostApp::Install(JavaVm& vm) {
  auto app = std::make_shared<AndroidHostApp>();
  std::weak_ptr<AndroidHostApp> weak = app;
  // Each handler reads or changes the state of the app that registered it.
  auto with = [weak](auto f) {
    return [weak, f](const JavaCall& call) -> JavaValue {
      auto self = weak.lock();
      if (!self) throw JavaException("java.lang.IllegalStateException", "the host app is gone");
      std::lock_guard lock(self->stateMutex_);
      return f(self->state_, call);
    };
  };

  const std::string facade = kNativeFacadeClass;
  vm.RegisterStaticMethod(facade, "copyTextToClipboard", with([](AndroidHostState& s, const JavaCall& c) {
                            s.clipboard = TextArg(c, 0);
                            return JavaValue();
                          }));
  vm.RegisterStaticMethod(facade, "getTextFromClipboard",
                          with([](AndroidHostState& s, const JavaCall&) { return JavaValue(s.clipboard); }));
  vm.RegisterStaticMethod(facade, "isAppInstalled", with([](AndroidHostState& s, const JavaCall& c) {
                            return JavaValue(s.installedApps.count(TextArg(c, 0)) != 0);
                          }));
  vm.RegisterStaticMethod(facade, "isNotificationsEnabled", with([](AndroidHostState& s, const JavaCall&) {
                            return JavaValue(s.notificationsEnabled);
                          }));
  vm.RegisterStaticMethod(facade, "openAppSettings", with([](AndroidHostState& s, const JavaCall&) {
                            ++s.appSettingsOpened;
                            return JavaValue();
                          }));
  vm.RegisterStaticMethod(facade, "gotoPlayStore", with([](AndroidHostState& s, const JavaCall&) {
                            ++s.storeOpened;
                            return JavaValue();
                          }));
  vm.RegisterStaticMethod(facade, "vibrate", with([](AndroidHostState& s, const JavaCall& c) {
                            if (c.args.size() != 3)
                              throw JavaException("java.lang.IllegalArgumentException",
                                                  "vibrate expects 3 arguments");
                            AndroidHostState::Vibration v;
                            v.timings = c.args[0].AsLongArray();
                            v.amplitudes = c.args[1].AsIntArray();
                            v.repeat = c.args[2].AsInt();
                            s.vibrations.push_back(std::move(v));
                            return JavaValue();
                          }));
  vm.RegisterStaticMethod(facade, "terminateApp", with([](AndroidHostState& s, const JavaCall&) {
                            s.terminated = true;
                            return JavaValue();
                          }));
  vm.RegisterStaticMethod(facade, "getAndroidVersion",
                          with([](AndroidHostState& s, const JavaCall&) { return JavaValue(s.sdkInt); }));
  vm.RegisterStaticMethod(facade, "getDeepLinkURL",
                          with([](AndroidHostState& s, const JavaCall&) { return Nullable(s.deepLinkUrl); }));

  vm.RegisterStaticMethod(kSystemClockClass, "elapsedRealtime",
                          with([](AndroidHostState& s, const JavaCall&) {
                            return JavaValue(static_cast<std::int64_t>(s.bootMillis + ElapsedMillis()));
                          }));
  vm.RegisterStaticField(kBuildVersionClass, "SDK_INT", [weak]() -> JavaValue {
    auto self = weak.lock();
    if (!self) throw JavaException("java.lang.IllegalStateException", "the host app is gone");
    std::lock_guard lock(self->stateMutex_);
    return JavaValue(self->state_.sdkInt);
  });

  const std::string tessel = kTesselNativeClass;
  vm.RegisterStaticMethod(tessel, "getApplicationVersionName", with([](AndroidHostState& s, const JavaCall&) {
                            return JavaValue(s.versionName ? *s.versionName : Application::version());
                          }));
  vm.RegisterStaticMethod(tessel, "getApplicationVersionCode", with([](AndroidHostState& s, const JavaCall&) {
                            return JavaValue(s.versionCode);
                          }));
  vm.RegisterStaticMethod(tessel, "readApplicationMetaData", with([](AndroidHostState& s, const JavaCall& c) {
                            auto it = s.metaData.find(TextArg(c, 0));
                            return it == s.metaData.end() ? JavaValue::Null(JavaType::String)
                                                          : JavaValue(it->second);
                          }));
  vm.RegisterStaticMethod(tessel, "hasNavigationBar", with([](AndroidHostState& s, const JavaCall&) {
                            return JavaValue(s.hasNavigationBar);
                          }));
  vm.RegisterStaticMethod(tessel, "getAdjustId",
                          with([](AndroidHostState& s, const JavaCall&) { return JavaValue(s.adjustId); }));
  vm.RegisterStaticMethod(tessel, "getAdvertisingIdInfo", with([](AndroidHostState& s, const JavaCall&) {
                            return JavaValue(s.advertisingIdInfo);
                          }));
  vm.RegisterStaticMethod(tessel, "getHardwareInfo", with([](AndroidHostState& s, const JavaCall&) {
                            return JavaValue(s.hardwareInfo);
                          }));
  vm.RegisterStaticMethod(tessel, "getCachedDeviceId", with([](AndroidHostState& s, const JavaCall&) {
                            return Nullable(s.cachedDeviceId);
                          }));
  vm.RegisterStaticMethod(tessel, "setCachedDeviceId", with([](AndroidHostState& s, const JavaCall& c) {
                            s.cachedDeviceId = TextArg(c, 0);
                            return JavaValue();
                          }));

  vm.RegisterStaticField(kAndroidPlayerClass, "currentActivity", [weak]() -> JavaValue {
    auto self = weak.lock();
    if (!self) throw JavaException("java.lang.IllegalStateException", "the host app is gone");
    std::lock_guard lock(self->stateMutex_);
    return self->state_.hasActivity ? JavaValue(self->activity_) : JavaValue::Null(JavaType::Object);
  });
  auto billing = [&](const char* method, bool withResult) {
    vm.RegisterInstanceMethod(kActivityClass, method,
                              with([method, withResult](AndroidHostState& s, const JavaCall& c) {
                                std::vector<std::string> texts;
                                for (const auto& a : c.args) texts.push_back(a.AsString());
                                s.billingCalls.emplace_back(method, std::move(texts));
                                return withResult ? JavaValue(s.launchBillingFlowResult) : JavaValue();
                              }));
  };
  billing("querySkuDetails", false);
  billing("launchBillingFlow", true);
  billing("confirmPurchase", false);
  billing("restoreTransactions", false);

  {
    std::lock_guard lock(g_currentMutex);
    g_current = app;
  }
  return app;
}

AndroidHostApp& AndroidHostApp::Current() {
  JavaVm::Instance();  // installs the first host app
  std::lock_guard lock(g_currentMutex);
  return *g_current;
}

AndroidHostState AndroidHostApp::state() const {
  std::lock_guard lock(stateMutex_);
  return state_;
}

void AndroidHostApp::Update(const std::function<void(AndroidHostState&)>& change) {
  std::lock_guard lock(stateMutex_);
  change(state_);
}

void AndroidHostApp::SendMessage(std::string objectName, std::string method, std::string message) {
  Engine::Post(
      [objectName = std::move(objectName), method = std::move(method), message = std::move(message)] {
        GameObject* object = GameObject::Find(objectName);
        if (object == nullptr) {
          Console::Warning("SendMessage: no active object named " + objectName + " for " + method);
          return;
        }
        object->SendMessage(method, MethodArgument(message));
      });
}

}  // namespace engine
