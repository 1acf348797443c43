// Canvases: a root canvas covers the screen in canvas units and follows the
// screen at the next frame; the canvas scaler's factors; the drawing order
// by sorting layer, sorting order, hierarchy and override sorting; canvas
// groups' alpha, interaction and raycast blocking.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "fixtures/ui_scene.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using ui::Canvas;
using ui::CanvasScaler;
using ui::testing::UiScene;

TEST(Canvases, RootCanvasCoversTheScreenAndFollowsItAtTheNextFrame) {
  UiScene scene(1000, 2000);
  auto* rt = ui::RectTransform::Of(scene.canvasObject);
  scene.canvas->SetScaleFactor(2);
  EXPECT_EQ(rt->rect().size(), (Vector2{500, 1000}));
  EXPECT_EQ(rt->GetWorldCorners()[0], (Vector3{0, 0, 0}));
  EXPECT_EQ(rt->GetWorldCorners()[2], (Vector3{1000, 2000, 0}));

  ui::Image* full = scene.ImageAt("full", {0, 0, 0, 0});
  auto* fullRt = full->rectTransform();
  fullRt->SetAnchorMax({1, 1});  // stretched over the canvas
  engine::Screen::SetResolution(1200, 800);
  scene.engine.Tick();
  EXPECT_EQ(rt->rect().size(), (Vector2{600, 400}));
  EXPECT_EQ(fullRt->GetWorldCorners()[2], (Vector3{1200, 800, 0}));
}

TEST(Canvases, ScalerFactorsFromTheReferenceResolution) {
  struct Case {
    const char* what;
    CanvasScaler::ScreenMatchMode mode;
    float match;
    float expected;
  };
  // Screen 2160 x 1920 against 1080 x 1920: width ratio 2, height ratio 1.
  const Case cases[] = {
      {"match the width", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, 2},
      {"match the height", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, 1},
      {"halfway, on the log scale", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(2.0f)},
      {"match clamped to 1", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 7, 1},
      {"expand takes the smaller ratio", CanvasScaler::ScreenMatchMode::Expand, 0, 1},
      {"shrink takes the larger", CanvasScaler::ScreenMatchMode::Shrink, 0, 2},
  };
  UiScene scene(2160, 1920);
  auto* scaler = scene.canvasObject->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1080, 1920});
  auto* rt = ui::RectTransform::Of(scene.canvasObject);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scaler->SetScreenMatchMode(c.mode);
    scaler->SetMatchWidthOrHeight(c.match);
    EXPECT_NEAR(scene.canvas->scaleFactor(), c.expected, 1e-5f);
    // Applied to the canvas at once.
    EXPECT_NEAR(rt->rect().width, 2160 / c.expected, 1e-2f);
    EXPECT_NEAR(scene.canvasObject->transform()->localScale().x, c.expected, 1e-5f);
  }
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
  scaler->SetScaleFactor(3);
  EXPECT_EQ(scene.canvas->scaleFactor(), 3);
  EXPECT_THROW(scaler->SetReferenceResolution({0, 10}), std::invalid_argument);
}

std::vector<std::string> DrawnNames() {
  std::vector<std::string> names;
  for (const auto& d : Canvas::DrawOrder()) names.push_back(d.graphic->gameObject()->name());
  return names;
}

TEST(Canvases, DrawOrderBySortingLayerThenOrderThenHierarchy) {
  UiScene scene;
  ui::SortingLayer::SetLayers({"Back", "Default", "Front"});
  scene.ImageAt("a", {0, 0, 10, 10});
  GameObject* panel = scene.Element("panel", {0, 0, 10, 10});
  scene.ImageAt("b", {0, 0, 10, 10}, panel);
  scene.ImageAt("c", {0, 0, 10, 10});

  // A second root canvas on a lower layer draws first whatever its order.
  GameObject* under = GameObject::Create("under");
  auto* underCanvas = under->AddComponent<Canvas>();
  underCanvas->SetSortingLayerName("Back");
  underCanvas->SetSortingOrder(99);
  scene.ImageAt("u", {0, 0, 10, 10}, under);
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"u", "a", "b", "c"}));

  // A nested canvas without override draws in place; with it, by its own sorting.
  auto* nested = panel->AddComponent<Canvas>();
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"u", "a", "b", "c"}));
  nested->SetOverrideSorting(true);
  nested->SetSortingOrder(1);
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"u", "a", "c", "b"}));
  nested->SetSortingLayerName("Back");
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"b", "u", "a", "c"}));
  nested->SetSortingLayerName("No such layer");  // counts as Default, order 1 still above 0
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"u", "a", "c", "b"}));

  // Same layer and order: the later in the hierarchy draws on top.
  underCanvas->SetSortingLayerName("Default");
  underCanvas->SetSortingOrder(0);
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"a", "c", "u", "b"}));

  // Inactive or disabled graphics and canvases do not draw.
  panel->SetActive(false);
  underCanvas->SetEnabled(false);
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"a", "c"}));
  EXPECT_THROW(ui::SortingLayer::SetLayers({"X", "X"}), std::invalid_argument);
}

TEST(Canvases, GroupsMultiplyAlphaAndTurnInteractionAndRaycastsOffBelowThem) {
  UiScene scene;
  GameObject* outer = scene.Element("outer", {0, 0, 100, 100});
  GameObject* inner = scene.Element("inner", {0, 0, 100, 100}, outer);
  GameObject* leaf = scene.Element("leaf", {0, 0, 100, 100}, inner);
  auto* outerGroup = ui::CanvasGroup::GetOrAdd(outer);
  auto* innerGroup = ui::CanvasGroup::GetOrAdd(inner);
  EXPECT_EQ(ui::CanvasGroup::GetOrAdd(inner), innerGroup);
  outerGroup->SetAlpha(0.5f);
  innerGroup->SetAlpha(0.5f);
  EXPECT_FLOAT_EQ(ui::CanvasGroup::EffectiveAlpha(leaf), 0.25f);
  innerGroup->SetAlpha(3);
  EXPECT_FLOAT_EQ(innerGroup->alpha(), 1);

  outerGroup->SetInteractable(false);
  outerGroup->SetBlocksRaycasts(false);
  EXPECT_FALSE(ui::CanvasGroup::AllowsInteraction(leaf));
  EXPECT_FALSE(ui::CanvasGroup::AllowsRaycasts(leaf));
  innerGroup->SetIgnoreParentGroups(true);
  EXPECT_TRUE(ui::CanvasGroup::AllowsInteraction(leaf));
  EXPECT_TRUE(ui::CanvasGroup::AllowsRaycasts(leaf));
  EXPECT_FLOAT_EQ(ui::CanvasGroup::EffectiveAlpha(leaf), 1);
  innerGroup->SetEnabled(false);  // a disabled group counts for nothing
  EXPECT_FALSE(ui::CanvasGroup::AllowsInteraction(leaf));
}

}  // namespace
