// The screen adaptation components on real rect transforms, transforms and
// canvas scalers, with the design resolution read from the settings: the
// full-screen fit, the anti-safe-area stretch for each kind, and the scaler's
// match.
#include <gtest/gtest.h>

#include <string>

#include "core/native_utility.h"
#include "core/utility.h"
#include "core/zu_context.h"
#include "engine/application.h"
#include "engine/java_bridge.h"
#include "engine/java_host_app.h"
#include "engine/screen.h"
#include "engine/ui/canvas_scaler.h"
#include "fixtures/settings_fixture.h"
#include "fixtures/ui_scene.h"
#include "ui/adaptiver_settings.h"
#include "ui/anti_safe_area_adaptiver.h"
#include "ui/full_screen_adaptiver.h"
#include "ui/safe_area_adaptiver.h"
#include "ui/screen_adaptation_hooks.h"
#include "ui/screen_adaptiver.h"

namespace ZuFramework {
namespace {

// Runs the components against a settings text, a built context and a scene of the wanted screen
// size. Tests call SetUpWith first, since the design resolution comes from those settings.
class ScreenAdaptationTest : public testing::SettingsTextFixture {
 protected:
  void SetUpWith(const std::string& design, int width, int height) {
    SetDocument("ZuFrameworkSetting:\n  designResolution: " + design +
                "\n  fullScreenTargetResolution: [1440, 2560]\n");
    BuildContext();
    scene_ = std::make_unique<ui::testing::UiScene>(width, height);
    UI::InstallScreenAdaptation();
  }
  void TearDown() override {
    // The scene goes first, so its components are destroyed while the context and the static state
    // still exist. The container follows once the context has let go of it, and the base fixture
    // ends last.
    scene_.reset();
    SafeAreaAdaptiver::ResetForTests();
    Utility::ResetForTests();
    NativeUtility::ResetForTests();
    engine::Application::ResetForTests();
    ZuContext::ResetForTests();
    container_.reset();
    SettingsTextFixture::TearDown();
  }
  // An Android 8 phone: the safe area is the model's whenever the screen is
  // taller than 2.05 times its width.
  void InitializeOnAndroid8() {
    NativeUtility::ResetForTests();
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::JavaVm::Instance();
    engine::AndroidHostApp::Current().Update([](engine::AndroidHostState& s) { s.sdkInt = 26; });
    // Called without a design resolution, so it takes the one from the settings; the context must
    // already be built.
    SafeAreaAdaptiver::Initialize();
  }
  // The adaptiver of that kind on the element, set before it wakes (as a
  // template does).
  static void Wake(ui::RectTransform* rect, AdaptiverType type) {
    // On an active object AddComponent would wake the adaptiver before its kind is set, and it
    // would fit the element by the default kind.
    rect->gameObject()->SetActive(false);
    rect->gameObject()->AddComponent<AntiSafeAreaAdaptiver>()->_adaptiverType = type;
    rect->gameObject()->SetActive(true);
  }
  // A stretched element with offsets of its own.
  ui::RectTransform* Panel() {
    engine::GameObject* object = scene_->Element("Panel", {0, 0, 100, 100});
    auto* rect = object->GetComponent<ui::RectTransform>();
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetOffsetMin({5, 10});
    rect->SetOffsetMax({-5, -10});
    return rect;
  }

  std::unique_ptr<ui::testing::UiScene> scene_;
};

// An axis factor is the canvas side divided by the target side: 1125 / 1000 = 1.125 and 2436 /
// 2000 = 1.218. Both applies the larger to all three axes, so the target covers the canvas without
// distortion. If neither factor is over 1, nothing is scaled. A target with a zero side leaves the
// scale at 1 too, even where the other side alone would give a factor over 1.
TEST_F(ScreenAdaptationTest, FullScreenFitScalesByTheFactorsOverOne) {
  SetUpWith("[1125, 2436]", 1125, 2436);  // canvas (1125, 2436)
  struct Case {
    const char* what;
    ScaleType type;
    ZuVector2 target;
    engine::Vector3 scale;
    float factor;
  };
  constexpr float sy = 2436.0f / 2000;  // 1.218
  const Case cases[] = {
      {"both: the larger factor", ScaleType::Both, {1000, 2000}, {sy, sy, sy}, sy},
      {"target equal to the canvas", ScaleType::Both, {1125, 2436}, {1, 1, 1}, 1},
      {"target larger than the canvas", ScaleType::Both, {2000, 3000}, {1, 1, 1}, 1},
      {"only y", ScaleType::OnlyY, {1000, 2000}, {1, sy, 1}, sy},
      // Either axis over 1 lets OnlyX apply its own factor, here below 1.
      {"only x, only y over 1", ScaleType::OnlyX, {1500, 2000}, {0.75f, 1, 1}, 0.75f},
      {"unset target", ScaleType::Both, {0, 0}, {1, 1, 1}, 1},
      {"zero width", ScaleType::Both, {0, 2000}, {1, 1, 1}, 1},
      {"zero height", ScaleType::OnlyX, {1000, 0}, {1, 1, 1}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* fit = scene_->Element("Backdrop", {0, 0, 10, 10})->AddComponent<FullScreenAdaptiver>();
    fit->_targetSize = c.target;
    fit->_scaleType = c.type;
    // The component was added before its target and type were set, so the fit has to be run again
    // by hand.
    fit->Adaptive();
    const engine::Vector3 local = fit->transform()->localScale();
    EXPECT_NEAR(local.x, c.scale.x, 1e-5);
    EXPECT_NEAR(local.y, c.scale.y, 1e-5);
    EXPECT_NEAR(local.z, c.scale.z, 1e-5);
    EXPECT_NEAR(fit->scale(), c.factor, 1e-5);
  }
  EXPECT_NEAR(sy, 1.218f, 1e-6);
}

TEST_F(ScreenAdaptationTest, AntiSafeAreaStretchesOverTheUnsafeEdgesByKind) {
  SetUpWith("[1080, 1920]", 1080, 2340);  // canvas (1080, 2340), one canvas unit per pixel
  InitializeOnAndroid8();
  const engine::ScreenRect r = SafeAreaAdaptiver::ReferenceSafeArea();
  const float bottom = 72.0f * 2340 / 2436;               // 69.16
  const float top = 2340 - (72.0f + 2262) * 2340 / 2436;  // 97.98
  // Confirms the unsafe strips first, so that a wrong safe area shows up here and not as a wrong
  // offset in each case.
  ASSERT_NEAR(r.y, bottom, 1e-3);
  ASSERT_NEAR(2340 - (r.y + r.height), top, 1e-3);
  struct Case {
    AdaptiverType type;
    float minY, maxY;  // after, from offsets 10 and -10
  };
  // Half the difference of the strips, about (97.98 - 69.16) / 2 = 14.41, is the distance from the
  // safe area's centre to the screen's centre. Moving both offsets by it recentres the element and
  // keeps its height: 10 and -10 become 24.41 and 4.41.
  const float middle = (top - bottom) / 2;
  const Case cases[] = {
      {AdaptiverType::FullScreen, 10 - bottom, -10 + top},
      {AdaptiverType::Bottom, 10 - bottom, -10},
      {AdaptiverType::Top, 10, -10 + top},
      {AdaptiverType::Center, 10 + middle, -10 + middle},  // moved, not stretched
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // Each kind gets a fresh panel, because waking the adaptiver changes the offsets. With
    // FullScreen they go from 10 and -10 to about -59.16 and 87.98, beyond both edges of the safe
    // area.
    ui::RectTransform* rect = Panel();
    const float anchoredY = rect->anchoredPosition().y;
    Wake(rect, c.type);
    EXPECT_NEAR(rect->offsetMin().y, c.minY, 1e-3);
    EXPECT_NEAR(rect->offsetMax().y, c.maxY, 1e-3);
    if (c.type == AdaptiverType::Center) {
      EXPECT_NEAR(rect->anchoredPosition().y, anchoredY + middle, 1e-3);
    }
    // The horizontal offsets stay as they were for all four kinds.
    EXPECT_FLOAT_EQ(rect->offsetMin().x, 5);
    EXPECT_FLOAT_EQ(rect->offsetMax().x, -5);
  }
}

TEST_F(ScreenAdaptationTest, AntiSafeAreaChangesNothingWithoutUnsafeAreas) {
  SetUpWith("[1080, 1920]", 1080, 1920);
  InitializeOnAndroid8();
  // 1920 / 1080 is about 1.78, below the tall-screen limit of 2.05. Without this precondition,
  // unchanged offsets would prove nothing.
  ASSERT_FALSE(SafeAreaAdaptiver::HasDangerArea());
  for (AdaptiverType type :
       {AdaptiverType::FullScreen, AdaptiverType::Bottom, AdaptiverType::Top, AdaptiverType::Center}) {
    SCOPED_TRACE(static_cast<int>(type));
    ui::RectTransform* rect = Panel();
    Wake(rect, type);
    EXPECT_EQ(rect->offsetMin(), (engine::Vector2{5, 10}));
    EXPECT_EQ(rect->offsetMax(), (engine::Vector2{-5, -10}));
  }
}

TEST_F(ScreenAdaptationTest, ScreenAdaptiverMatchesHeightOnlyOnARelativelyWiderScreen) {
  struct Case {
    const char* what;
    int width, height;
    float match;
    ZuVector2 canvas;
  };
  // The design aspect is 1080 / 1920 = 0.5625. A screen of 1440 / 1920 = 0.75 is wider and matches
  // height (1); 1080 / 2340, about 0.46, matches width (0). An equal aspect counts as not wider,
  // so it gives 0 as well.
  const Case cases[] = {
      {"wider", 1440, 1920, 1, {1440, 1920}},
      {"taller", 1080, 2340, 0, {1080, 2340}},
      {"the design aspect", 540, 960, 0, {1080, 1920}},
  };
  SetUpWith("[1080, 1920]", 1080, 1920);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Screen::SetResolution(c.width, c.height);
    engine::GameObject* canvas = engine::GameObject::Create("Screen");
    auto* scaler = canvas->AddComponent<ui::CanvasScaler>();
    // Starts from a value that is neither 0 nor 1, so a match of 0 afterwards shows that the
    // adaptiver really wrote it.
    scaler->SetMatchWidthOrHeight(0.5f);
    auto* adaptiver = canvas->AddComponent<ScreenAdaptiver>();
    EXPECT_FLOAT_EQ(adaptiver->designResolution.x, 1080);
    EXPECT_FLOAT_EQ(adaptiver->designResolution.y, 1920);
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight(), c.match);
    EXPECT_FLOAT_EQ(ScreenAdaptiver::GetCanvasSize().x, c.canvas.x);
    EXPECT_FLOAT_EQ(ScreenAdaptiver::GetCanvasSize().y, c.canvas.y);
  }
}

// The setter is called with true and the getter still answers false, so the simulation can't be
// switched on here.
TEST_F(ScreenAdaptationTest, SimulatingASafeAreaIsOffInTheClient) {
  AdaptiverSettings::SetSimulateSafeAreaInEditor(true);
  EXPECT_FALSE(AdaptiverSettings::SimulateSafeAreaInEditor());
}

}  // namespace
}  // namespace ZuFramework
