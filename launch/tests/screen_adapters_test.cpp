// The reference-screen adapters on real canvases: the scaler's match and the
// background's cover scale per screen, and the sizes that leave both alone.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "fixtures/temp_folder.h"
#include "launch/canvas_adapter.h"
#include "launch/image_bg_adapter.h"

namespace ZuFramework {
namespace {

class ScreenAdaptersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (engine::GameObject* root : engine_.RootObjects()) engine::DestroyImmediate(root);
    engine::Screen::ResetForTests();
  }

  // A reference canvas (810 x 1440, matching the width as configured) with a
  // background of the given size under it.
  void Scene(float bgWidth, float bgHeight, engine::Vector3 bgScale = {1, 1, 1}) {
    canvas_ = engine::GameObject::Create("Canvas");
    ui::RectTransform::GetOrAdd(canvas_);
    canvas_->AddComponent<ui::Canvas>();
    scaler_ = canvas_->AddComponent<ui::CanvasScaler>();
    scaler_->SetUiScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler_->SetReferenceResolution({810, 1440});
    scaler_->SetMatchWidthOrHeight(0);
    background_ = engine::GameObject::Create("Background");
    background_->transform()->SetParent(canvas_->transform(), false);
    bgRect_ = ui::RectTransform::GetOrAdd(background_);
    bgRect_->SetSizeDelta({bgWidth, bgHeight});
    background_->transform()->SetLocalScale(bgScale);
  }

  fixtures::TempFolder persistent_;
  engine::Engine engine_{engine::EngineOptions().WithPersistentDataPath(persistent_.path())};
  engine::GameObject* canvas_ = nullptr;
  engine::GameObject* background_ = nullptr;
  ui::CanvasScaler* scaler_ = nullptr;
  ui::RectTransform* bgRect_ = nullptr;
};

TEST_F(ScreenAdaptersTest, EachScreenGetsItsMatchAndTheBackgroundCoversTheCanvas) {
  struct Case {
    int screenWidth, screenHeight;
    float bgWidth, bgHeight;
    float match;  // after the canvas adapter woke (configured: 0)
    float scale;  // the background's, on every axis (it starts at 0.75)
  };
  const Case cases[] = {
      {1080, 1920, 810, 1440, 1, 0.75f},          // ratio 1: match the height; factor exactly 1
      {1080, 2400, 810, 1440, 0, 1800.f / 1440},  // ratio 2: keeps the width; canvas 810 x 1800
      {1200, 1920, 810, 1440, 1, 900.f / 810},    // canvas 900 x 1440
      {1080, 2159, 810, 1440, 1, 0.75f},          // ratio 1.999 is 1: normal; canvas 720 x 1440, factor 1
      {1440, 1080, 810, 1440, 1, 1920.f / 810},   // landscape: canvas 1920 x 1440
      {1080, 1920, 1000, 1600, 1, 0.75f},         // a larger background keeps its scale
      {1080, 2400, 0, 1440, 0, 0.75f},            // a rectangle without width: nothing to fit
      {1200, 1920, 810, 0, 1, 0.75f},             // nor without height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenWidth) + " x " + std::to_string(c.screenHeight) + ", background " +
                 std::to_string(c.bgWidth) + " x " + std::to_string(c.bgHeight));
    engine::Screen::SetResolution(c.screenWidth, c.screenHeight);
    Scene(c.bgWidth, c.bgHeight, {0.75f, 0.75f, 0.75f});
    canvas_->AddComponent<CanvasAdapter>();
    background_->AddComponent<ImageBGAdapter>();
    EXPECT_FLOAT_EQ(scaler_->matchWidthOrHeight(), c.match);
    const engine::Vector3 scale = background_->transform()->localScale();
    EXPECT_FLOAT_EQ(scale.x, c.scale);
    EXPECT_FLOAT_EQ(scale.y, c.scale);
    EXPECT_FLOAT_EQ(scale.z, c.scale);
    engine::DestroyImmediate(canvas_);
  }
}

TEST_F(ScreenAdaptersTest, ConfiguredScalerAndRectangleWinOverTheOwnOnes) {
  engine::Screen::SetResolution(1200, 1920);
  Scene(810, 1440);
  // Both adapters sit on an object of their own, configured before they wake.
  engine::GameObject* holder = engine::GameObject::Create("Adapters");
  holder->SetActive(false);
  ui::RectTransform* own = ui::RectTransform::GetOrAdd(holder);
  own->SetSizeDelta({10, 10});
  holder->AddComponent<CanvasAdapter>()->canvasScaler = engine::Handle<ui::CanvasScaler>(scaler_);
  holder->AddComponent<ImageBGAdapter>()->imageBGRect = engine::Handle<ui::RectTransform>(bgRect_);
  holder->SetActive(true);
  EXPECT_FLOAT_EQ(scaler_->matchWidthOrHeight(), 1);
  EXPECT_FLOAT_EQ(background_->transform()->localScale().x, 900.f / 810);
  EXPECT_FLOAT_EQ(holder->transform()->localScale().x, 1);  // its own rectangle is left alone
  engine::DestroyImmediate(holder);
}

TEST_F(ScreenAdaptersTest, WithoutScalerOrRectangleTheAdaptersDoNothing) {
  engine::GameObject* bare = engine::GameObject::Create("Bare");
  bare->AddComponent<CanvasAdapter>();
  bare->AddComponent<ImageBGAdapter>();
  EXPECT_FLOAT_EQ(bare->transform()->localScale().x, 1);
}

TEST(ScreenAdapterRules, ZeroSizesAreNothingToFit) {
  struct Case {
    int width, height;
    bool tall, normal;
    std::optional<engine::Vector2> canvas;
  };
  const Case cases[] = {
      {1080, 1920, false, true, engine::Vector2{810, 1440}},
      {1080, 2400, true, false, engine::Vector2{810, 1800}},
      {0, 1920, false, false, std::nullopt},
      {1080, 0, false, false, std::nullopt},
      {0, 0, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(CanvasAdapter::IsTallScreen(c.width, c.height), c.tall);
    EXPECT_EQ(CanvasAdapter::IsNormalScreen(c.width, c.height), c.normal);
    EXPECT_EQ(ImageBGAdapter::CanvasSizeFor(c.width, c.height), c.canvas);
  }
  EXPECT_EQ(ImageBGAdapter::CoverFactor({810, 1440}, {0, 0}), std::nullopt);
  EXPECT_EQ(ImageBGAdapter::CoverFactor({0, 1440}, {810, 1440}), std::nullopt);
  EXPECT_EQ(ImageBGAdapter::CoverFactor({900, 1440}, {810, 1440}), 900.f / 810);
}

}  // namespace
}  // namespace ZuFramework
