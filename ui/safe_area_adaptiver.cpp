#include "ui/safe_area_adaptiver.h"

#include <cstdio>
#include <string>

#include "core/zu_context.h"
#include "engine/application.h"
#include "engine/java_bridge.h"
#include "engine/java_host_app.h"
#include "ui/screen_adaptiver.h"

namespace ZuFramework {

namespace {

std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  return text;
}

std::string Describe(engine::ScreenRect r) {
  return "(x:" + Number(r.x) + ", y:" + Number(r.y) + ", width:" + Number(r.width) +
         ", height:" + Number(r.height) + ")";
}

// The Android API level the host app reports; 0 when it cannot be asked.
int AndroidApiLevel() {
  try {
    engine::JavaClass facade(engine::AndroidHostApp::kNativeFacadeClass);
    return facade.CallStatic<std::int32_t>("getAndroidVersion");
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

IZuLogger& SafeAreaAdaptiver::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("SafeAreaAdaptiver");
  return *logger;
}

void SafeAreaAdaptiver::Initialize() {
  Initialize(ZuContext::Resolve<ZuFrameworkSetting>()->DesignResolution());
}

void SafeAreaAdaptiver::Initialize(ZuVector2 designResolution) {
  s_resolution = {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
  const bool support = SupportEngineSafeArea();
  const engine::ScreenRect platformArea = engine::Screen::safeArea();
  if (support) {
    const float dx = s_resolution.x - platformArea.width;
    const float dy = s_resolution.y - platformArea.height;
    s_hasDangerArea = dx * dx + dy * dy > 1.0f;
  } else {
    s_hasDangerArea = IsIPhoneXLikeDevice();
  }
  s_safeArea = GetSafeArea();
  const float scale = ScreenAdaptiver::GetCanvasSize(designResolution).y / s_resolution.y;
  s_referenceSafeArea = {s_safeArea.x * scale, s_safeArea.y * scale, s_safeArea.width * scale,
                         s_safeArea.height * scale};
  s_logger().Info("HasDangerArea: " + std::string(s_hasDangerArea ? "True" : "False") +
                  ", SupportEngineSafeArea: " + (support ? "True" : "False") + ", Resolution: (" +
                  Number(s_resolution.x) + ", " + Number(s_resolution.y) +
                  "), Screen.safeArea: " + Describe(platformArea));
}

bool SafeAreaAdaptiver::SupportEngineSafeArea() {
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::IPhonePlayer:
      return true;
    case engine::RuntimePlatform::Android:
      return AndroidApiLevel() > 27;
    default:
      return false;
  }
}

bool SafeAreaAdaptiver::IsIPhoneXLikeDevice() {
  if (engine::Application::platform() != engine::RuntimePlatform::Android) return false;
  return s_resolution.x > 0 && s_resolution.y / s_resolution.x > AspectRatioThreshold;
}

engine::ScreenRect SafeAreaAdaptiver::GetSafeArea() {
  if (!s_hasDangerArea) return {0, 0, s_resolution.x, s_resolution.y};
  const float k = s_resolution.y / ConstResolution.y;
  return {0, ConstSafeArea.y * k, s_resolution.x, ConstSafeArea.height * k};
}

void SafeAreaAdaptiver::ResetForTests() {
  s_hasDangerArea = false;
  s_safeArea = {};
  s_referenceSafeArea = {};
  s_resolution = {};
}

void SafeAreaAdaptiver::Awake() {
  const float dx = s_safeArea.width - s_resolution.x;
  const float dy = s_safeArea.height - s_resolution.y;
  if (dx * dx + dy * dy < 1e-10f) return;
  ApplySafeArea(s_safeArea);
}

void SafeAreaAdaptiver::ApplySafeArea(engine::ScreenRect area) {
  if (s_resolution.x <= 0 || s_resolution.y <= 0) return;
  anchorMin_ = {area.x / s_resolution.x, area.y / s_resolution.y};
  anchorMax_ = {(area.x + area.width) / s_resolution.x, (area.y + area.height) / s_resolution.y};
}

}  // namespace ZuFramework
