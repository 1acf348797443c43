// Rect transforms: rectangles and places from anchors, pivot, size delta and
// anchored position; children that follow a parent's new size; the
// transform and the rectangle kept in step both ways; re-parenting and
// templates keep the anchored position; offsets and edge insets; screen
// points; refused values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "di/type_registry.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/object_template.h"
#include "engine/register.h"
#include "engine/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using ui::RectTransform;

// The tolerance is absolute. World coordinates here reach about 1400, where neighbouring floats
// lie about 0.0001 apart, so 0.001 absorbs rounding from the transform arithmetic and still
// catches a real displacement.
void ExpectNear(Vector2 actual, Vector2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// Each test gets its own registry, engine and parent rectangle. Because the parent's pivot is its
// lower left corner, a point at local (x, y) is at world (1000 + x, 500 + y), which is how most
// expected corners below are worked out.
class RectTransforms : public testing::Test {
 protected:
  // A parent 200 x 100 with its pivot at its lower left, at world (1000, 500).
  void SetUp() override {
    parentObject = GameObject::Create("parent");
    parent = RectTransform::GetOrAdd(parentObject);
    parent->SetPivot({0, 0});
    parent->SetSizeDelta({200, 100});
    parentObject->transform()->SetPosition({1000, 500, 0});
  }

  // The object is parented before it gets its rect transform, and without keeping its world pose.
  // Tests that set no anchors rely on the defaults, which put both anchors and the pivot at the
  // centre, so anchored position (0, 0) is local (100, 50) under the usual parent.
  RectTransform* Child(const char* name, RectTransform* under = nullptr) {
    GameObject* object = GameObject::Create(name);
    object->transform()->SetParent((under != nullptr ? under : parent)->transform(), false);
    return RectTransform::GetOrAdd(object);
  }

  // Registration happens in the constructor, so the registry is already filled when the engine
  // member is built from it.
  struct Registry : di::TypeRegistry {
    Registry() {
      engine::RegisterTypes(*this);
      ui::RegisterTypes(*this);
    }
  };

  // Must stay declared above the engine: members are built in declaration order and destroyed in
  // reverse, so the registry whose address the engine receives outlives it.
  Registry registry_;
  engine::Engine engine_{engine::EngineOptions().WithTypeRegistry(&registry_)};
  GameObject* parentObject = nullptr;
  RectTransform* parent = nullptr;
};

TEST_F(RectTransforms, RectAndPlaceFollowAnchorsPivotSizeAndAnchoredPosition) {
  struct Case {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
    Rect rect;  // local, about the pivot
    Vector3 localPosition;
    Vector3 worldLowerLeft;
  };
  // Size is the anchor span times the parent's size, plus the size delta. Stretched case: 200 - 20
  // = 180 by 100 - 20 = 80, and a centre pivot puts the rectangle's origin at (-90, -40). Upper
  // right case: the anchor (200, 100) moved by (-10, -5) gives (190, 95), and less the 40 x 20
  // size the world corner is (1150, 575).
  const Case cases[] = {
      {"centred on the parent's centre",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {40, 20},
       {0, 0},
       {-20, -10, 40, 20},
       {100, 50, 0},
       {1080, 540, 0}},
      {"lower left anchor, pivot lower left",
       {0, 0},
       {0, 0},
       {0, 0},
       {40, 20},
       {10, 5},
       {0, 0, 40, 20},
       {10, 5, 0},
       {1010, 505, 0}},
      {"upper right anchor, pivot upper right, moved in",
       {1, 1},
       {1, 1},
       {1, 1},
       {40, 20},
       {-10, -5},
       {-40, -20, 40, 20},
       {190, 95, 0},
       {1150, 575, 0}},
      {"stretched, 10 in from each edge",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {-20, -20},
       {0, 0},
       {-90, -40, 180, 80},
       {100, 50, 0},
       {1010, 510, 0}},
      {"stretched across the top, 30 high",
       {0, 1},
       {1, 1},
       {0.5f, 1},
       {0, 30},
       {0, 0},
       {-100, -30, 200, 30},
       {100, 100, 0},
       {1000, 570, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RectTransform* rt = Child(c.what);
    rt->SetAnchorMin(c.anchorMin);
    rt->SetAnchorMax(c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetSizeDelta(c.sizeDelta);
    rt->SetAnchoredPosition(c.anchored);
    EXPECT_EQ(rt->rect(), c.rect);
    ExpectNear(rt->transform()->localPosition(), c.localPosition);
    // Corners run clockwise from the lower left: 0 lower left, 1 upper left, 2 upper right. With
    // no rotation or scale, corner 2 is corner 0 plus the size.
    auto corners = rt->GetWorldCorners();
    ExpectNear(corners[0], c.worldLowerLeft);
    ExpectNear(corners[2], c.worldLowerLeft + Vector3{c.rect.width, c.rect.height, 0});
    ExpectNear(rt->anchoredPosition(), c.anchored);
  }
}

// Counts the notifications sent to its own object, so a test can tell a change of size from a mere
// move.
struct SizeCounter : engine::Component, ui::IRectTransformDimensionsListener {
  void OnRectTransformDimensionsChange() override { ++count; }
  int count = 0;
};

TEST_F(RectTransforms, ChildrenFollowTheirParentsNewSize) {
  RectTransform* stretched = Child("stretched");
  stretched->SetAnchorMin({0, 0});
  stretched->SetAnchorMax({1, 1});
  stretched->SetSizeDelta({-20, -20});
  stretched->SetAnchoredPosition({0, 0});
  RectTransform* corner = Child("corner", stretched);  // pinned to the stretched one's upper right
  corner->SetAnchorMin({1, 1});
  corner->SetAnchorMax({1, 1});
  corner->SetPivot({1, 1});
  corner->SetSizeDelta({10, 10});
  corner->SetAnchoredPosition({0, 0});
  RectTransform* fixed = Child("fixed");  // centred, its own size
  fixed->SetAnchoredPosition({0, 0});
  // The counters are added after the rectangles are set up, so they see only the parent's resize
  // below.
  auto* stretchedSizes = stretched->gameObject()->AddComponent<SizeCounter>();
  auto* fixedSizes = fixed->gameObject()->AddComponent<SizeCounter>();

  // One call changes both width and height, yet the stretched child must hear of it once. Its new
  // size is 400 - 20 by 300 - 20, that is 380 x 280 about its centre.
  parent->SetSizeDelta({400, 300});
  EXPECT_EQ(stretched->rect(), (Rect{-190, -140, 380, 280}));
  EXPECT_EQ(stretchedSizes->count, 1);
  EXPECT_EQ(fixedSizes->count, 0);  // moved, same size
  ExpectNear(fixed->transform()->localPosition(), {200, 150, 0});
  ExpectNear(corner->anchoredPosition(), {0, 0});
  // The change has to travel two levels: the stretched child's upper right moves to (1000 + 400 -
  // 10, 500 + 300 - 10), and the corner pinned there goes with it.
  ExpectNear(corner->GetWorldCorners()[2], {1390, 790, 0});  // 10 in from the parent's upper right
}

TEST_F(RectTransforms, TransformAndRectangleStayInStepBothWays) {
  RectTransform* rt = Child("moved");
  rt->SetAnchoredPosition({5, 5});
  // A tween or a script moves the transform: the anchored position follows.
  rt->transform()->SetLocalPosition({130, 70, 3});
  // The anchored position is measured from the anchor point, here the parent's centre (100, 50):
  // 130 - 100 = 30 and 70 - 50 = 20. Depth has no anchor and passes through unchanged.
  ExpectNear(rt->anchoredPosition(), {30, 20});
  ExpectNear(rt->anchoredPosition3D(), {30, 20, 3});
  rt->SetAnchoredPosition3D({1, 2, 7});
  ExpectNear(rt->transform()->localPosition(), {101, 52, 7});
}

TEST_F(RectTransforms, ReparentingKeepsTheAnchoredPositionOrTheWorldPose) {
  GameObject* otherObject = GameObject::Create("other");
  RectTransform* other = RectTransform::GetOrAdd(otherObject);  // 100 x 100 about its centre
  otherObject->transform()->SetPosition({0, 0, 0});
  RectTransform* rt = Child("moving");
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetAnchoredPosition({10, 20});

  // Without keeping the world pose, the anchored position wins and the place is worked out afresh.
  // The other's lower left is at local (-50, -50), so adding (10, 20) gives (-40, -30).
  rt->transform()->SetParent(other->transform(), false);
  ExpectNear(rt->anchoredPosition(), {10, 20});
  ExpectNear(rt->transform()->localPosition(), {-40, -30, 0});  // from the other's lower left

  Vector3 world = rt->transform()->position();
  // Keeping the world pose turns it round: the object stays at world (-40, -30) and the anchored
  // position gives way, becoming -40 - 1000 and -30 - 500.
  rt->transform()->SetParent(parent->transform(), true);
  ExpectNear(rt->transform()->position(), world);
  ExpectNear(rt->anchoredPosition(), {-1040, -530});
}

TEST_F(RectTransforms, TemplateInstantiatedUnderAParentKeepsItsAnchoredPosition) {
  // The template's root sits at the lower left of whatever it is put under.
  auto tpl = engine::ObjectTemplate::FromJson(R"({
    "name": "Badge",
    "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                           "sizeDelta": [30, 30], "anchoredPosition": [4, 6]}},
      {"type": "Image", "fields": {"color": [1, 0, 0, 1], "raycastTarget": false}}
    ],
    "children": [
      {"name": "Dot", "components": [
        {"type": "Engine.UI.RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1],
                                                       "sizeDelta": [4, 4], "anchoredPosition": [0, 0]}}]}
    ]})");
  // The template names the same component type both in short and in qualified form, and both must
  // resolve.
  GameObject* badge = engine::Instantiate(*tpl, parent->transform());
  auto* rt = RectTransform::Of(badge);
  ASSERT_NE(rt, nullptr);
  ExpectNear(rt->anchoredPosition(), {4, 6});
  ExpectNear(rt->GetWorldCorners()[0], {1004, 506, 0});
  auto* image = badge->GetComponent<ui::Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->raycastTarget());
  auto* dot = RectTransform::Of(badge->transform()->Find("Dot")->gameObject());
  // The badge covers (1004, 506) to (1034, 536). The dot is 4 x 4 with its default centre pivot on
  // that upper right corner, so its own upper left is 2 to the left and 2 above.
  ExpectNear(dot->GetWorldCorners()[1], {1032, 538, 0});  // centred on the badge's upper right
}

TEST_F(RectTransforms, OffsetsInsetsAndSizesAlongAnAxis) {
  RectTransform* rt = Child("edges");
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({1, 1});
  // Offsets are distances of the rectangle's corners from the matching anchor corners, so positive
  // minimum and negative maximum values move the edges inwards: 200 - 10 - 30 = 160 wide and 100 -
  // 20 - 40 = 40 high.
  rt->SetOffsetMin({10, 20});
  rt->SetOffsetMax({-30, -40});
  EXPECT_EQ(rt->rect().size(), (Vector2{160, 40}));
  ExpectNear(rt->GetWorldCorners()[0], {1010, 520, 0});
  ExpectNear(rt->GetWorldCorners()[2], {1170, 560, 0});
  ExpectNear(rt->offsetMin(), {10, 20});
  ExpectNear(rt->offsetMax(), {-30, -40});

  // The argument is the final width, not a delta: the result is 50 although the anchors span the
  // parent's 200.
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50);
  EXPECT_EQ(rt->rect().width, 50);
  rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 5, 25);
  EXPECT_EQ(rt->rect().height, 25);
  // The x value is compared with itself, so only the height of the top edge is tested: 500 + 100 -
  // 5 = 595.
  ExpectNear(rt->GetWorldCorners()[1], {rt->GetWorldCorners()[1].x, 595, 0});  // 5 below the top
  rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 8, 12);
  // The bottom is still at 595 - 25 = 570, which shows that an inset from the left leaves the
  // vertical placement alone.
  ExpectNear(rt->GetWorldCorners()[0], {1008, 570, 0});
  EXPECT_EQ(rt->rect().width, 12);
}

TEST_F(RectTransforms, ScreenPointsMeetTheRectangleThroughItsTransform) {
  RectTransform* rt = Child("turned");
  rt->SetSizeDelta({40, 20});
  rt->SetAnchoredPosition({0, 0});                   // centred on the parent's centre, (1100, 550)
  rt->transform()->SetLocalEulerAngles({0, 0, 90});  // now 20 wide, 40 high about (1100, 550)
  rt->transform()->SetLocalScale({2, 2, 1});
  Vector2 local;
  ASSERT_TRUE(ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, {1100, 580}, &local));
  // The point is 30 above the centre. Undoing the quarter turn makes that (30, 0), and undoing the
  // scale of 2 makes it (15, 0), inside the half width of 20.
  ExpectNear(local, {15, 0});
  EXPECT_TRUE(ui::RectTransformUtility::RectangleContainsScreenPoint(*rt, {1100, 580}));
  // 30 to the right becomes (0, -15) locally, beyond the half height of 10. If the rotation were
  // ignored it would be (15, 0) and count as inside.
  EXPECT_FALSE(ui::RectTransformUtility::RectangleContainsScreenPoint(*rt, {1130, 550}));
  // The press camera of an overlay canvas is null: the same conversion.
  Vector2 overlay;
  ASSERT_TRUE(
      ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, {1100, 580}, nullptr, &overlay));
  ExpectNear(overlay, {15, 0});
  rt->transform()->SetLocalEulerAngles({0, 90, 0});  // edge-on to the screen
  EXPECT_FALSE(ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, {1100, 550}, &local));
}

TEST_F(RectTransforms, ScreenPointsReachTheRectangleThroughACamera) {
  // The resolution is global state that outlives this fixture, hence the reset at the end of the
  // test.
  engine::Screen::SetResolution(800, 400);
  RectTransform* rt = Child("seen");
  rt->SetSizeDelta({40, 20});
  rt->SetAnchoredPosition({0, 0});  // centred at world (1100, 550)
  GameObject* eye = GameObject::Create("eye");
  eye->transform()->SetPosition({1100, 550, -100});
  auto* cam = eye->AddComponent<engine::Camera>();
  cam->SetOrthographic(true);
  cam->SetOrthographicSize(50);  // 400 pixels show 100 units: 4 pixels a unit
  struct Case {
    Vector2 screen;
    Vector2 local;
    bool inside;
  };
  // Pixel (400, 200) is the screen's centre and looks at the rectangle's centre. At 4 pixels a
  // unit, (440, 180) is (10, -5), while 81 and 41 pixels off give 20.25 and 10.25, just past the
  // half sizes 20 and 10.
  for (const Case& c : {Case{{400, 200}, {0, 0}, true}, Case{{440, 180}, {10, -5}, true},
                        Case{{481, 200}, {20.25f, 0}, false}, Case{{400, 241}, {0, 10.25f}, false}}) {
    Vector2 local;
    // The conversion succeeds for points outside the rectangle too, because it only needs to meet
    // the rectangle's plane.
    ASSERT_TRUE(ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, c.screen, cam, &local));
    ExpectNear(local, c.local);
    EXPECT_EQ(ui::RectTransformUtility::RectangleContainsScreenPoint(*rt, c.screen, cam), c.inside);
  }
  // The same point without a camera is the overlay's: far outside.
  EXPECT_FALSE(ui::RectTransformUtility::RectangleContainsScreenPoint(*rt, {400, 200}, nullptr));
  cam->SetOrthographic(false);  // perspective: the centre ray still goes straight ahead
  EXPECT_TRUE(ui::RectTransformUtility::RectangleContainsScreenPoint(*rt, {400, 200}, cam));
  eye->transform()->SetPosition({1100, 550, 100});  // the rectangle is now behind the camera
  // The output pointer may be null when only success or failure matters.
  EXPECT_FALSE(ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, {400, 200}, cam, nullptr));

  // A canvas's world camera is its root's, and is gone with the camera.
  auto* root = parentObject->AddComponent<ui::Canvas>();
  GameObject* nestedObject = Child("nested")->gameObject();
  auto* nested = nestedObject->AddComponent<ui::Canvas>();
  EXPECT_EQ(root->worldCamera(), nullptr);
  root->SetWorldCamera(cam);
  EXPECT_EQ(nested->worldCamera(), cam);
  // Destroys the camera along with its object at once, so the canvas must report null from here on
  // and the local camera pointer must not be used again.
  engine::DestroyImmediate(eye);
  EXPECT_EQ(root->worldCamera(), nullptr);
  engine::Screen::ResetForTests();
}

TEST_F(RectTransforms, ValuesThatAreNotFiniteAreRefusedAndNothingChanges) {
  RectTransform* rt = Child("kept");
  rt->SetSizeDelta({40, 20});
  Vector2 anchored = rt->anchoredPosition();
  // One bad component refuses the whole value: the valid 1 must not be stored either, as the size
  // check below confirms.
  EXPECT_THROW(rt->SetSizeDelta({NAN, 1}), std::invalid_argument);
  EXPECT_THROW(rt->SetAnchoredPosition({INFINITY, 0}), std::invalid_argument);
  EXPECT_THROW(rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, NAN), std::invalid_argument);
  EXPECT_EQ(rt->sizeDelta(), (Vector2{40, 20}));
  EXPECT_EQ(rt->anchoredPosition(), anchored);
}

}  // namespace
