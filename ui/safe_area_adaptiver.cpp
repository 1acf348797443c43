/*
 * Computes one safe rectangle for the process and applies it to elements as anchors. Initialize
 * fills the shared statics in a fixed order: the resolution first, because the later steps read
 * it, then the danger flag, the pixel rectangle and its canvas copy. Components read these statics
 * in Awake, so Initialize has to run before they wake; until then both sizes are zero and Awake
 * changes nothing.
 */
#include "ui/safe_area_adaptiver.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/native_utility.h"
#include "core/zu_context.h"
#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"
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

// The system version text as a whole number: blanks around it and a sign are
// allowed, anything else is no number.
std::optional<long long> ParseInteger(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "28" is accepted, while "13.0" leaves ".0" unread and counts as no number.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The Android API level, when the native utility can tell it.
bool AndroidApiLevelAbove27() {
  std::string version;
  try {
    version = NativeUtility::GetSystemVersion();
  } catch (const std::exception& e) {
    SafeAreaAdaptiver::s_logger().Warn(std::string("The system version cannot be read: ") + e.what());
    // Counts as not supported, so Initialize falls back to the aspect ratio test.
    return false;
  }
  const std::optional<long long> level = ParseInteger(version);
  return level && *level > 27;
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
    // Compares squared lengths, so a size difference of up to one pixel is ignored; 102 missing
    // rows give 10404 and set the flag.
    s_hasDangerArea = dx * dx + dy * dy > 1.0f;
  } else {
    s_hasDangerArea = IsIPhoneXLikeDevice();
  }
  s_safeArea = GetSafeArea();
  // One factor serves both axes: a canvas height of 1218 on a 2436 px screen gives 0.5, turning y
  // 72 into 36.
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
      return AndroidApiLevelAbove27();
    default:
      return false;
  }
}

bool SafeAreaAdaptiver::IsIPhoneXLikeDevice() {
  if (engine::Application::platform() != engine::RuntimePlatform::Android) return false;
  // A 1080 x 2340 screen has a ratio of about 2.17 and passes. The width check avoids dividing by
  // zero before the resolution is set.
  return s_resolution.x > 0 && s_resolution.y / s_resolution.x > AspectRatioThreshold;
}

engine::ScreenRect SafeAreaAdaptiver::GetSafeArea() {
  if (!s_hasDangerArea) return {0, 0, s_resolution.x, s_resolution.y};
  // Only the height is scaled: on a 1440 x 3248 screen k is 4/3, so the area starts at y 96, is
  // 3016 high and keeps the full width.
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
  // A safe area as large as the screen leaves the element's own anchors alone.
  if (dx * dx + dy * dy < 1e-10f) return;
  ApplySafeArea(s_safeArea);
}

void SafeAreaAdaptiver::ApplySafeArea(engine::ScreenRect area) {
  auto* rect = gameObject()->GetComponent<ui::RectTransform>();
  // A zero resolution, as before Initialize, would make the divisions below invalid.
  if (rect == nullptr || s_resolution.x <= 0 || s_resolution.y <= 0) return;
  // With y 96 and height 3016 on a 3248 px screen, the anchors run from about 0.03 to 0.96.
  rect->SetAnchorMin({area.x / s_resolution.x, area.y / s_resolution.y});
  rect->SetAnchorMax({(area.x + area.width) / s_resolution.x, (area.y + area.height) / s_resolution.y});
}

}  // namespace ZuFramework
