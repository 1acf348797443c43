// Tutorial guide masks through a screen-space canvas and the event system's
// real raycast: the hole's properties for the rectangle, circle and
// multi-rectangle shapes, edge deltas and the drag union, the animated hole
// on the virtual clock, touches passed through the hole or swallowed, and
// the two missing-material errors.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/material.h"
#include "engine/ui/controls.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "fixtures/ui_scene.h"
#include "scene/guide_mask.h"

namespace ZuFramework {
namespace {

using engine::Rect;
using engine::Vector2;
using engine::Vector4;

// A 1000 x 2000 screen; the canvas's origin (its pivot) is the screen's
// centre (500, 1000). Elements are placed by their screen rectangle.
class GuideMasks : public testing::Test {
 protected:
  GuideMasks() {
    button = scene.Add<ui::Button>(scene.ImageAt("Below", {300, 800, 400, 400})->gameObject());
    button->onClick()->AddListener(ui::MakeAction([this] { ++clicks; }));
    target = Rect200x100();
  }

  // The mask over the whole screen, woken with the given templates.
  GuideController* Mask(bool withRect = true, bool withCircle = true) {
    maskObject = scene.Element("Mask", {0, 0, 1000, 2000});
    maskObject->SetActive(false);
    maskObject->AddComponent<ui::Image>();
    maskObject->AddComponent<MulRectGuide>();
    auto* guide = maskObject->AddComponent<GuideController>();
    if (withRect) guide->rectMat = rectMat;
    if (withCircle) guide->circleMat = circleMat;
    guide->mulRectMat = mulRectMat;
    maskObject->SetActive(true);
    return guide;
  }
  // 200 x 100 canvas units centred on the canvas's origin.
  ui::RectTransform* Rect200x100() { return At("Target", {400, 950, 200, 100}); }
  ui::RectTransform* At(const std::string& name, Rect screen) {
    return ui::RectTransform::Of(scene.Element(name, screen));
  }
  engine::MaterialPtr MaskMaterial() const { return maskObject->GetComponent<ui::Image>()->material(); }

  ui::testing::UiScene scene{1000, 2000, engine::EngineOptions().WithFps(10)};
  engine::MaterialPtr rectMat = engine::Material::Create("RectMask");
  engine::MaterialPtr circleMat = engine::Material::Create("CircleMask");
  engine::MaterialPtr mulRectMat = engine::Material::Create("MulRectMask");
  ui::Button* button = nullptr;
  int clicks = 0;
  ui::RectTransform* target = nullptr;
  engine::GameObject* maskObject = nullptr;
};

TEST_F(GuideMasks, RectAndCircleHolesOverTheTargetInCanvasUnits) {
  GuideController* guide = Mask();
  guide->Guide(scene.canvas, target, GuideType::Rect);
  engine::MaterialPtr first = MaskMaterial();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, rectMat);  // a fresh copy of the template
  EXPECT_NE(first, guide->rectMatInstance());
  EXPECT_EQ(first->GetVector("_Center"), (Vector4{0, 0, 0, 0}));
  EXPECT_EQ(first->GetFloat("_SliderX"), 100);
  EXPECT_EQ(first->GetFloat("_SliderY"), 50);
  guide->Guide(scene.canvas, target, GuideType::Rect);
  EXPECT_NE(MaskMaterial(), first);  // every call of this form copies again

  guide->Guide(scene.canvas, target, GuideType::Circle);
  EXPECT_EQ(MaskMaterial()->GetFloat("_Slider"), 50);
  EXPECT_EQ(MaskMaterial()->GetVector("_Center"), (Vector4{0, 0, 0, 0}));

  // Another type only stores the target.
  guide->ResetGuide();
  guide->Guide(scene.canvas, target, static_cast<GuideType>(7));
  EXPECT_EQ(MaskMaterial(), nullptr);
  EXPECT_EQ(guide->currentTarget(), target);
}

TEST_F(GuideMasks, EdgeDeltasAndTheDragUnion) {
  GuideController* guide = Mask();
  struct Case {
    const char* what;
    Vector2 delta;
    Vector4 center;
    float halfWidth, halfHeight;
  };
  for (const Case& c : {Case{"right out, bottom down", {30, -20}, {15, -10, 0, 0}, 115, 60},
                        Case{"left out, top up", {-30, 20}, {-15, 10, 0, 0}, 115, 60},
                        Case{"none", {0, 0}, {0, 0, 0, 0}, 100, 50}}) {
    guide->Guide(scene.canvas, target, GuideType::Rect, 1, 0.5f, c.delta);
    EXPECT_EQ(MaskMaterial(), guide->rectMatInstance()) << c.what;
    EXPECT_EQ(MaskMaterial()->GetVector("_Center"), c.center) << c.what;
    EXPECT_EQ(MaskMaterial()->GetFloat("_SliderX"), c.halfWidth) << c.what;
    EXPECT_EQ(MaskMaterial()->GetFloat("_SliderY"), c.halfHeight) << c.what;
  }
  // [-100, 0] x [-50, 50] and [50, 150] x [0, 200] in canvas units.
  ui::RectTransform* a = At("A", {400, 950, 100, 100});
  ui::RectTransform* b = At("B", {550, 1000, 100, 200});
  guide->GuideDrag(scene.canvas, a, b, GuideType::Rect, 1, 0.5f);
  EXPECT_EQ(MaskMaterial()->GetVector("_Center"), (Vector4{25, 75, 0, 0}));
  EXPECT_EQ(MaskMaterial()->GetFloat("_SliderX"), 125);
  EXPECT_EQ(MaskMaterial()->GetFloat("_SliderY"), 125);
  EXPECT_EQ(guide->currentTarget(), a);
}

TEST_F(GuideMasks, TheAnimatedHoleShrinksToTheTargetOnTheVirtualClock) {
  GuideController* guide = Mask();
  auto sliderX = [&] { return MaskMaterial()->GetFloat("_SliderX"); };
  guide->Guide(scene.canvas, target, GuideType::Rect, 2, 0.5f, {0, 0});
  EXPECT_EQ(sliderX(), 200);
  EXPECT_EQ(MaskMaterial()->GetFloat("_SliderY"), 100);
  scene.engine.RunFrames(1);  // 0.1 s of 0.5
  EXPECT_NEAR(sliderX(), 180, 1e-3);
  scene.engine.RunFrames(4);
  EXPECT_NEAR(sliderX(), 100, 1e-3);
  EXPECT_NEAR(MaskMaterial()->GetFloat("_SliderY"), 50, 1e-3);

  guide->Guide(scene.canvas, target, GuideType::Rect, 2, 0, {0, 0});  // time 0: done on the next frame
  scene.engine.RunFrames(1);
  EXPECT_EQ(sliderX(), 100);
  guide->Guide(scene.canvas, target, GuideType::Rect, 2, -1, {0, 0});  // negative: stays at the start
  scene.engine.RunFrames(20);
  EXPECT_EQ(sliderX(), 200);

  guide->Guide(scene.canvas, target, GuideType::Circle, 3, 0.5f, {0, 0});
  EXPECT_EQ(MaskMaterial(), guide->circleMatInstance());
  EXPECT_EQ(MaskMaterial()->GetFloat("_Slider"), 150);
  scene.engine.RunFrames(5);
  EXPECT_NEAR(MaskMaterial()->GetFloat("_Slider"), 50, 1e-3);
}

TEST_F(GuideMasks, ManyTargetsAreCappedAtTwentyHolesAndNoneLeavesTheLists) {
  GuideController* guide = Mask();
  for (int i = 0; i < 25; ++i) guide->AddRectToTargets(At("T" + std::to_string(i), {10.0f * i, 0, 10, 20}));
  guide->GuideMulTargets(scene.canvas);
  engine::MaterialPtr m = MaskMaterial();
  ASSERT_EQ(m, guide->mulRectMatInstance());
  EXPECT_EQ(m->GetInt("_CenterCount"), 20);
  for (const char* list : {"_CenterXList", "_CenterYList", "_RectWidthList", "_RectHeightList"})
    EXPECT_EQ(m->GetFloatArray(list).size(), 25u) << list;
  EXPECT_EQ(m->GetFloatArray("_CenterXList")[24], 245 - 500);  // centre x of the last, in canvas units
  EXPECT_EQ(m->GetFloatArray("_RectWidthList")[0], 5);
  EXPECT_EQ(m->GetFloatArray("_RectHeightList")[0], 10);
  EXPECT_FALSE(m->values().HasProperty("_Center"));
  EXPECT_EQ(guide->currentTarget(), nullptr);

  guide->ClearTargets();
  guide->GuideMulTargets(scene.canvas);
  EXPECT_EQ(m->GetInt("_CenterCount"), 0);
  EXPECT_EQ(m->GetFloatArray("_CenterXList").size(), 25u);
}

TEST_F(GuideMasks, TouchesInsideTheTargetReachTheButtonBelowAndOthersAreSwallowed) {
  GuideController* guide = Mask();
  scene.Tap({500, 1000});
  EXPECT_EQ(clicks, 0);  // no target yet: the mask takes every touch
  guide->Guide(scene.canvas, target, GuideType::Rect);
  scene.Tap({500, 1000});  // the target's centre
  EXPECT_EQ(clicks, 1);
  scene.Tap({399, 1000});  // one unit left of the target, still over the button
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(guide->IsRaycastLocationValid({500, 1000}, nullptr));
  EXPECT_TRUE(guide->IsRaycastLocationValid({500, 1051}, nullptr));
  guide->ResetGuide();
  EXPECT_EQ(MaskMaterial(), nullptr);
  scene.Tap({500, 1000});
  EXPECT_EQ(clicks, 1);
}

TEST_F(GuideMasks, MissingMaterialsAreReportedWithTheirMessages) {
  {
    engine::ConsoleCapture capture;
    GuideController* guide = Mask(/*withRect=*/false);
    EXPECT_TRUE(capture.Contains(engine::LogType::Exception, "材质未赋值"));
    EXPECT_EQ(guide->rectMatInstance(), nullptr);  // the wake stopped there
    EXPECT_EQ(guide->circleMatInstance(), nullptr);
  }
  engine::DestroyImmediate(maskObject);
  Mask();
  auto* shape = maskObject->GetComponent<RectGuide>();
  maskObject->GetComponent<ui::Image>()->SetMaterial(nullptr);
  try {
    shape->Guide(scene.canvas, target);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "未获取到材质");
  }
}

}  // namespace
}  // namespace ZuFramework
