// The Android host-app stand-in: registers, in a Java VM stand-in, the Java
// classes the client calls on a device (the framework's native facade, the
// service-platform client's native half, android.os.SystemClock,
// android.os.Build$VERSION and the engine's player class with the host
// activity), served from a state that tests read and change.
//
//   auto& host = engine::AndroidHostApp::Current();          // the one JavaVm::Instance() serves
//   host.Update([](engine::AndroidHostState& s) { s.sdkInt = 28; s.hasActivity = false; });
//   EXPECT_EQ(host.state().clipboard, "copied");
//   host.SendMessage("Launch", "OnProductInfoBack", "[...]");   // the Android side calls into the game
//
// Any thread; the state is guarded.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/java_value.h"

namespace engine {

class JavaVm;

struct AndroidHostState {
  // com.zuvanti.framework.ZuNativeFacade
  std::string clipboard;
  std::set<std::string> installedApps;
  bool notificationsEnabled = true;
  int appSettingsOpened = 0;
  int storeOpened = 0;
  bool terminated = false;
  struct Vibration {
    std::vector<std::int64_t> timings;
    std::vector<std::int32_t> amplitudes;
    std::int32_t repeat = -1;
  };
  std::vector<Vibration> vibrations;
  std::optional<std::string> deepLinkUrl;  // none: the facade answers null

  // android.os.Build$VERSION.SDK_INT and the facade's "getAndroidVersion"
  std::int32_t sdkInt = 33;
  // android.os.SystemClock.elapsedRealtime: this plus the engine's real time.
  std::int64_t bootMillis = 0;

  // com.zuvanti.tessel.core.TesselCoreNative
  std::optional<std::string> versionName;  // none: Application::version()
  std::int64_t versionCode = 1;
  std::map<std::string, std::string> metaData;  // a missing key answers null
  bool hasNavigationBar = false;
  std::string adjustId;
  std::string advertisingIdInfo;  // JSON text or ""
  std::string hardwareInfo;       // JSON text or ""
  std::optional<std::string> cachedDeviceId;

  // The host activity (currentActivity of kAndroidPlayerClass) and its billing methods.
  bool hasActivity = true;
  std::vector<std::pair<std::string, std::vector<std::string>>> billingCalls;  // method, its text arguments
  std::int32_t launchBillingFlowResult = 0;
};

class AndroidHostApp {
 public:
  static constexpr const char* kNativeFacadeClass = "com.zuvanti.framework.ZuNativeFacade";
  static constexpr const char* kTesselNativeClass = "com.zuvanti.tessel.core.TesselCoreNative";
  static constexpr const char* kSystemClockClass = "android.os.SystemClock";
  static constexpr const char* kBuildVersionClass = "android.os.Build$VERSION";
  static constexpr const char* kActivityClass = "com.zuvanti.engine.GameActivity";

  // Registers a new host app's classes in the VM (replacing what they held)
  // and makes it Current(); keep the result to keep a second VM's app alive.
  static std::shared_ptr<AndroidHostApp> Install(JavaVm& vm);
  // The host app installed last (JavaVm::Instance() installs the first one).
  static AndroidHostApp& Current();

  AndroidHostState state() const;
  void Update(const std::function<void(AndroidHostState&)>& change);
  // The activity object handed out while hasActivity is true.
  JavaObject activity() const { return activity_; }

  // The Android side's text message to the game: from any thread, delivered
  // on the main thread at the next frame's drain to the first active object
  // of that name (GameObject::Find), whose components that declare the method
  // get it with the text (GameObject::SendMessage). No such object: a warning
  // line naming it, and nothing else.
  static void SendMessage(std::string objectName, std::string method, std::string message);

 private:
  mutable std::mutex stateMutex_;
  AndroidHostState state_;  // guarded by stateMutex_
  JavaObject activity_ = JavaObject::Make(kActivityClass);
};

}  // namespace engine
