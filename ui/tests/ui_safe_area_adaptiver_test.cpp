// SafeAreaAdaptiver: the safe area computed at start-up for the screens the
// product meets, and the component that fits an element into it.
#include "ui/safe_area_adaptiver.h"

#include <gtest/gtest.h>

#include "core/native_utility.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/java_bridge.h"
#include "engine/java_host_app.h"
#include "engine/screen.h"
#include "engine/ui/rect_transform.h"
#include "ui/screen_adaptiver.h"

namespace ZuFramework {
namespace {

constexpr ZuVector2 kDesign{1080, 1920};

// The safe area, screen, platform and API level are process-wide state, so TearDown puts them back
// after each test. A test that relies on the state before Initialize depends on this.
class SafeAreaAdaptiverTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SafeAreaAdaptiver::ResetForTests();
    engine::Screen::ResetForTests();
    engine::Application::ResetForTests();
    NativeUtility::ResetForTests();
    SetApiLevel(33);
  }
  static void SetApiLevel(int level) {
    engine::JavaVm::Instance();  // installs the host app
    engine::AndroidHostApp::Current().Update([level](engine::AndroidHostState& s) { s.sdkInt = level; });
  }
  // Turns the process into an Android device of the given API level. NativeUtility is reset first,
  // so that nothing it holds from an earlier platform carries over.
  static void Android(int apiLevel) {
    NativeUtility::ResetForTests();
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    SetApiLevel(apiLevel);
  }
};

// One device with its expected result. The safe areas are in pixels with the origin at the bottom,
// so y is the height of the lower unsafe strip.
struct ScreenCase {
  const char* what;
  engine::RuntimePlatform platform;
  int apiLevel;
  int width, height;
  engine::ScreenRect platformSafeArea;  // zero size: the whole screen
  bool danger;
  engine::ScreenRect safeArea;
};

TEST_F(SafeAreaAdaptiverTest, SafeAreaOfTypicalScreens) {
  // Where there is a danger area, the expected rectangle is the model's, not the platform's: 72 up
  // from the bottom and 2262 high on a 2436 high screen, scaled by height for others. The iOS case
  // reports y = 102 yet expects 72, and the Android 9 cut-out reports a height of 2250 yet expects
  // about 2172.86. The platform's rectangle there serves to tell that a danger area exists.
  // Android 8 is judged by shape instead: 2340 / 1080 is about 2.17 and counts as tall, 1920 /
  // 1080 is about 1.78 and doesn't.
  const ScreenCase cases[] = {
      {"iOS notch phone",
       engine::RuntimePlatform::IPhonePlayer,
       0,
       1125,
       2436,
       {0, 102, 1125, 2260},
       true,
       {0, 72, 1125, 2262}},
      {"Android 8 tall",
       engine::RuntimePlatform::Android,
       26,
       1080,
       2340,
       {},
       true,
       {0, 72.f * 2340 / 2436, 1080, 2262.f * 2340 / 2436}},
      {"Android 8 16:9", engine::RuntimePlatform::Android, 26, 1080, 1920, {}, false, {0, 0, 1080, 1920}},
      {"Android 9 full safe area",
       engine::RuntimePlatform::Android,
       28,
       1080,
       2340,
       {},
       false,
       {0, 0, 1080, 2340}},
      {"Android 9 with cut-out",
       engine::RuntimePlatform::Android,
       28,
       1080,
       2340,
       {0, 0, 1080, 2250},
       true,
       {0, 72.f * 2340 / 2436, 1080, 2262.f * 2340 / 2436}},
      {"desktop", engine::RuntimePlatform::LinuxPlayer, 0, 1080, 2400, {}, false, {0, 0, 1080, 2400}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NativeUtility::ResetForTests();
    engine::Application::SetPlatform(c.platform);
    SetApiLevel(c.apiLevel);
    engine::Screen::SetResolution(c.width, c.height);
    if (c.platformSafeArea.width > 0) engine::Screen::SetSafeArea(c.platformSafeArea);
    // Initialize comes last because it computes the area from the platform, API level, resolution
    // and platform safe area set above.
    SafeAreaAdaptiver::Initialize(kDesign);
    EXPECT_EQ(SafeAreaAdaptiver::HasDangerArea(), c.danger);
    const auto area = SafeAreaAdaptiver::SafeArea();
    EXPECT_NEAR(area.x, c.safeArea.x, 0.01);
    EXPECT_NEAR(area.y, c.safeArea.y, 0.01);
    EXPECT_NEAR(area.width, c.safeArea.width, 0.01);
    EXPECT_NEAR(area.height, c.safeArea.height, 0.01);
  }
}

TEST_F(SafeAreaAdaptiverTest, Android8TallScreenMatchesTheModelToTwoDecimals) {
  Android(26);
  engine::Screen::SetResolution(1080, 2340);
  SafeAreaAdaptiver::Initialize(kDesign);
  // 72 * 2340 / 2436 is about 69.16 and 2262 * 2340 / 2436 about 2172.86; the strip left at the
  // top is about 97.98.
  EXPECT_NEAR(SafeAreaAdaptiver::SafeArea().y, 69.16, 0.005);
  EXPECT_NEAR(SafeAreaAdaptiver::SafeArea().height, 2172.86, 0.005);
}

TEST_F(SafeAreaAdaptiverTest, ReferenceSafeAreaIsInCanvasUnits) {
  Android(26);
  engine::Screen::SetResolution(1080, 2340);  // taller than the design: canvas 1080 x 2340
  SafeAreaAdaptiver::Initialize(kDesign);
  const ZuVector2 canvas = ScreenAdaptiver::GetCanvasSize(kDesign);
  EXPECT_FLOAT_EQ(canvas.y, 2340);
  // Canvas units per pixel. This canvas is as high as the screen, so the factor is 1 and both
  // areas agree; the larger screen below has a factor of 0.5.
  const float scale = canvas.y / 2340;
  EXPECT_NEAR(SafeAreaAdaptiver::ReferenceSafeArea().y, SafeAreaAdaptiver::SafeArea().y * scale, 1e-3);

  engine::Screen::SetResolution(2160, 3840);  // the design aspect at twice the size
  // The stored area belongs to the earlier resolution until Initialize runs again. This screen has
  // no danger area, so the whole 2160 x 3840 becomes 1080 x 1920.
  SafeAreaAdaptiver::Initialize(kDesign);
  EXPECT_FLOAT_EQ(SafeAreaAdaptiver::ReferenceSafeArea().width, 1080);
  EXPECT_FLOAT_EQ(SafeAreaAdaptiver::ReferenceSafeArea().height, 1920);
}

TEST_F(SafeAreaAdaptiverTest, EverythingIsZeroBeforeInitialize) {
  EXPECT_FALSE(SafeAreaAdaptiver::HasDangerArea());
  EXPECT_EQ(SafeAreaAdaptiver::SafeArea(), engine::ScreenRect{});
  EXPECT_EQ(SafeAreaAdaptiver::ReferenceSafeArea(), engine::ScreenRect{});
}

TEST_F(SafeAreaAdaptiverTest, InitializeLogsOneInfoLine) {
  engine::ConsoleCapture capture(false);
  SafeAreaAdaptiver::Initialize(kDesign);
  std::size_t lines = 0;
  // Counts all matching lines instead of stopping at the first, so a message logged twice fails as
  // well.
  for (const auto& line : capture.lines())
    if (line.message.find("HasDangerArea: False, SupportEngineSafeArea: True") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1u);
}

// One side of the canvas keeps its design length and the other follows the screen's aspect. For
// 1440 x 1920 the height stays 1920 and the width is 1920 * 0.75 = 1440; for 1080 x 2400 the width
// stays 1080 and the height grows to 2400.
TEST_F(SafeAreaAdaptiverTest, CanvasSizeKeepsTheDesignSideThatFits) {
  engine::Screen::SetResolution(1440, 1920);  // wider than the design
  EXPECT_FLOAT_EQ(ScreenAdaptiver::GetCanvasSize(kDesign).x, 1440);
  EXPECT_FLOAT_EQ(ScreenAdaptiver::GetCanvasSize(kDesign).y, 1920);
  engine::Screen::SetResolution(1080, 2400);  // taller
  EXPECT_FLOAT_EQ(ScreenAdaptiver::GetCanvasSize(kDesign).x, 1080);
  EXPECT_FLOAT_EQ(ScreenAdaptiver::GetCanvasSize(kDesign).y, 2400);
}

TEST_F(SafeAreaAdaptiverTest, ComponentSetsTheRectTransformsAnchorsOnlyWhenThereAreUnsafeAreas) {
  engine::Engine engine;
  Android(26);
  // An element with offsets of its own, which the fit leaves alone.
  auto panel = [](const char* name) {
    engine::GameObject* object = engine::GameObject::Create(name);
    auto* rect = ui::RectTransform::GetOrAdd(object);
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetOffsetMin({10, 20});
    rect->SetOffsetMax({-30, -40});
    // Added last: the component fits the element as soon as it is added, as the checks run without
    // a frame in between. That is also why the second screen gets a new panel.
    object->AddComponent<SafeAreaAdaptiver>();
    return rect;
  };
  engine::Screen::SetResolution(1080, 1920);
  SafeAreaAdaptiver::Initialize(kDesign);
  const ui::RectTransform* whole = panel("Panel");
  EXPECT_EQ(whole->anchorMin(), (engine::Vector2{0, 0}));
  EXPECT_EQ(whole->anchorMax(), (engine::Vector2{1, 1}));

  engine::Screen::SetResolution(1080, 2340);
  SafeAreaAdaptiver::Initialize(kDesign);
  const ui::RectTransform* fitted = panel("Panel2");
  EXPECT_NEAR(fitted->anchorMin().x, 0, 1e-6);
  // The anchors are the safe area as fractions of the screen. The screen's own height cancels out,
  // leaving 72 / 2436, about 0.030, and 2334 / 2436, about 0.958.
  EXPECT_NEAR(fitted->anchorMin().y, 72.0 / 2436, 1e-6);
  EXPECT_NEAR(fitted->anchorMax().x, 1, 1e-6);
  EXPECT_NEAR(fitted->anchorMax().y, (72.0 + 2262) / 2436, 1e-6);
  EXPECT_EQ(fitted->offsetMin(), (engine::Vector2{10, 20}));
  EXPECT_EQ(fitted->offsetMax(), (engine::Vector2{-30, -40}));
}

// On Android support begins with API level 28, so 27 and 28 are the two sides of the limit. On iOS
// the API level plays no part. The answer needs no Initialize.
TEST_F(SafeAreaAdaptiverTest, PlatformSafeAreaSupportFollowsTheSystemVersion) {
  struct Case {
    const char* what;
    engine::RuntimePlatform platform;
    int apiLevel;
    bool support;
  };
  const Case cases[] = {
      {"iOS", engine::RuntimePlatform::IPhonePlayer, 0, true},
      {"Android 8.0", engine::RuntimePlatform::Android, 26, false},
      {"Android 8.1", engine::RuntimePlatform::Android, 27, false},
      {"Android 9", engine::RuntimePlatform::Android, 28, true},
      // No native utility off Android: its system version "1" is no support.
      {"desktop", engine::RuntimePlatform::LinuxPlayer, 33, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NativeUtility::ResetForTests();
    engine::Application::SetPlatform(c.platform);
    SetApiLevel(c.apiLevel);
    EXPECT_EQ(SafeAreaAdaptiver::SupportEngineSafeArea(), c.support);
  }
}

}  // namespace
}  // namespace ZuFramework
