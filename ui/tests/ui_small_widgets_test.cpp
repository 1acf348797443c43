// The small widgets on a UI scene with real Lua on the virtual clock: the
// animation-event stub's functions, the frame-rate line and the one displayer per process, the render queue
// on shared and per-object materials, the native size applied once, the invisible raycast catcher, the skewed
// image's corners and the template place holder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/material.h"
#include "engine/ui/controls.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture2d.h"
#include "kit_fixture.h"
#include "ui/animation_event_stub.h"
#include "ui/empty_for_raycast.h"
#include "ui/fps_displayer.h"
#include "ui/render_queue.h"
#include "ui/set_native_size.h"
#include "ui/skew_image.h"
#include "ui/template_place_holder.h"

namespace ZuFramework::UIKit {
namespace {

using engine::GameObject;
using engine::Vector3;

// Adds a log search to the kit fixture. The widgets report a failing Lua listener by logging it,
// so a test looks for part of the message among the captured lines.
class SmallWidgetsTest : public testing::KitTest {
 protected:
  bool Logged(const std::string& text) const {
    // The lines are held in one local, so begin() and end() belong to the same container even if
    // texts() returns a new one on each call.
    const auto texts = capture->texts();
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(text) != std::string::npos; });
  }
};

TEST_F(SmallWidgetsTest, AnimationEventStubCallsByNameAndReleasesItsFunctions) {
  auto* stub = GameObject::Create("Anim")->AddComponent<AnimationEventStub>();
  Expose("stub", stub);
  ASSERT_EQ(Run(R"(
    calls = {}
    function first() table.insert(calls, "first") end
    function second() table.insert(calls, "second") end
    function kept() table.insert(calls, "kept") end
  )"),
            "");
  // The test keeps its own pointers to the three functions, so it can still ask each one whether
  // it was released after the stub has let go of it.
  lua::LuaFunctionPtr first = state->GetFunction("first"), second = state->GetFunction("second"),
                      kept = state->GetFunction("kept");
  stub->AddListener("hit", first);
  stub->AddListener("hit", second);  // replaces
  stub->AddListener("land", kept);
  EXPECT_TRUE(first->IsReleased());
  // An event name without a listener passes silently: Run returns an empty error text although
  // 'unknown' was never registered.
  ASSERT_EQ(Run("stub:DispatchEvent('hit'); stub:DispatchEvent('land'); stub:DispatchEvent('unknown')"), "");
  EXPECT_EQ(Eval("table.concat(calls, ' ')"), "second kept");
  // Removing a name that was never added is no error either. The later dispatch of 'hit' finds
  // nothing, so the call list stays at two entries.
  ASSERT_EQ(Run("stub:RemoveListener('hit'); stub:RemoveListener('never'); stub:DispatchEvent('hit')"), "");
  EXPECT_TRUE(second->IsReleased());
  EXPECT_EQ(Eval("#calls"), "2");
  // An error in a listener is logged, not raised.
  ASSERT_EQ(Run("stub:AddListener('bad', function() error('anim broke') end)"), "");
  EXPECT_EQ(Run("stub:DispatchEvent('bad')"), "");
  EXPECT_TRUE(Logged("anim broke"));
  // Destroying the object releases what is still registered. "kept" was neither replaced nor
  // removed, so this is the first point at which it may read as released.
  engine::DestroyImmediate(stub->gameObject());
  EXPECT_TRUE(kept->IsReleased());
}

TEST_F(SmallWidgetsTest, FpsDisplayerShowsTheSmoothedLineAndIsOnePerProcess) {
  // Both numbers are cut down, not rounded: 1 / 0.0625 is 16 and 62.5 ms shows as 62. Below, 1 /
  // 0.0167 is about 59.9 and shows as 59, and 16.7 ms shows as 16.
  EXPECT_EQ(FPSDisplayer::Line(0.0625f), "16 fps (62 ms)");
  // A frame time of zero has its own result, as dividing by it would give no usable rate.
  EXPECT_EQ(FPSDisplayer::Line(0), "0 fps (0 ms)");
  EXPECT_EQ(FPSDisplayer::Line(0.0167f), "59 fps (16 ms)");

  auto* label = scene->Element("Fps", {0, 0, 200, 40})->AddComponent<ui::Text>();
  GameObject* first = GameObject::Create("FirstFps");
  // The object stays inactive until its label is set, so the displayer wakes with the reference in
  // place.
  first->SetActive(false);
  auto* fps = first->AddComponent<FPSDisplayer>();
  fps->text = label;
  first->SetActive(true);
  EXPECT_TRUE(first->persistent());
  // The smoothed time is seeded after waking, so the steady frames start from a known value and
  // the expected text is exact.
  fps->_deltaTime = 0.0625f;
  scene->engine.RunFrames(3, 0.0625);  // a steady frame time keeps the smoothed one
  EXPECT_EQ(label->text(), "16 fps (62 ms)");
  // The step is 0.0625 + (0.25 - 0.0625) * 0.1 = 0.08125. One over that is about 12.3, shown as
  // 12, and 81.25 ms is shown as 81.
  scene->engine.Tick(0.25);  // a tenth of the way to 0.25: 0.08125
  EXPECT_EQ(label->text(), "12 fps (81 ms)");

  engine::Handle<GameObject> firstAlive(first);  // reads as missing once the object is gone
  GameObject* second = GameObject::Create("SecondFps");
  // The newer displayer wins: after the next tick the older object is gone and the static instance
  // holds the new game object, not its component. The new one has no label, so it also has to run
  // without one.
  second->AddComponent<FPSDisplayer>();
  Tick();
  EXPECT_FALSE(firstAlive);
  EXPECT_EQ(FPSDisplayer::s_instance.Get(), second);
  // The instance is static and outlives a single test, so the object that holds it is removed
  // here.
  engine::DestroyImmediate(second);
}

TEST_F(SmallWidgetsTest, RenderQueueSetsSharedOrPerObjectMaterialsOnce) {
  using MaterialType = RenderQueue::MaterialType;
  struct Case {
    MaterialType target;
    int queue;
    int sharedAfter;  // the shared material's queue afterwards
  };
  // Shared writes 3100 into the common material. Instance leaves that one at 2450 and changes a
  // copy owned by the renderer. A queue of -1 drops the override, so the shared material falls
  // back from 2450 to its shader's 2000.
  for (Case c : {Case{MaterialType::Shared, 3100, 3100}, Case{MaterialType::Instance, 3100, 2450},
                 Case{MaterialType::Shared, -1, 2000}}) {
    auto shared = engine::Material::Create("Shared");  // the shader's queue: 2000
    // The starting queue differs from both the shader's 2000 and the requested 3100, so untouched,
    // reset and changed materials can be told apart.
    shared->SetRenderQueue(2450);
    GameObject* other = GameObject::Create("Other");
    other->AddComponent<engine::MeshRenderer>()->SetMaterials({shared});
    GameObject* go = GameObject::Create("Fx");
    go->SetActive(false);
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    // The empty second slot checks that a renderer with a missing material is handled.
    renderer->SetMaterials({shared, nullptr});
    auto* rq = go->AddComponent<RenderQueue>();
    rq->_renderQueue = c.queue;
    rq->_targetMaterial = c.target;
    // Waking applies the queue, so both fields have to be set before this call.
    go->SetActive(true);
    // This number only labels failures. It mixes the material type into the queue, because two
    // cases share the queue 3100.
    const int queue = static_cast<int>(c.target) * 10 + c.queue;
    EXPECT_EQ(shared->renderQueue(), c.sharedAfter) << queue;
    EXPECT_EQ(renderer->material()->renderQueue(), c.queue == -1 ? 2000 : c.queue) << queue;
    EXPECT_EQ(renderer->hasInstanceMaterials(), c.target == MaterialType::Instance) << queue;
    EXPECT_EQ(renderer->material() == shared, c.target == MaterialType::Shared) << queue;
    // The second renderer must still hold the very same shared material, whichever mode the first
    // one used.
    EXPECT_EQ(other->GetComponent<engine::MeshRenderer>()->material(), shared) << queue;
    engine::DestroyImmediate(go);
    engine::DestroyImmediate(other);
  }
  // Without a renderer it does nothing.
  EXPECT_NE(GameObject::Create("Bare")->AddComponent<RenderQueue>(), nullptr);
}

TEST_F(SmallWidgetsTest, SetNativeSizeAppliesOnceThenGoes) {
  // The sprite covers 120 x 48 of a 256 x 256 texture, so the expected size can come only from the
  // sprite's rectangle, not from the texture or the 10 x 10 element.
  auto sprite = ui::Sprite::Create(std::make_shared<ui::Texture2D>(256, 256), {0, 0, 120, 48}, {0.5f, 0.5f});
  GameObject* go = scene->Element("Icon", {0, 0, 10, 10});
  go->AddComponent<ui::Image>()->SetSprite(sprite);
  go->AddComponent<SetNativeSize>();
  // The component is still present right after being added; sizing and removal have both happened
  // once the next tick is over.
  EXPECT_NE(go->GetComponent<SetNativeSize>(), nullptr);
  Tick();
  EXPECT_EQ(ui::RectTransform::Of(go)->sizeDelta(), (engine::Vector2{120, 48}));
  EXPECT_EQ(go->GetComponent<SetNativeSize>(), nullptr);
  // A size set afterwards has to survive another tick, which would fail if the component were
  // still applying the native size.
  ui::RectTransform::Of(go)->SetSizeDelta({5, 5});
  Tick();
  EXPECT_EQ(ui::RectTransform::Of(go)->sizeDelta(), (engine::Vector2{5, 5}));
  // Its image comes with it.
  GameObject* bare = scene->Element("Bare", {0, 0, 10, 10});
  bare->AddComponent<SetNativeSize>();
  EXPECT_NE(bare->GetComponent<ui::Image>(), nullptr);
}

TEST_F(SmallWidgetsTest, EmptyForRaycastDrawsNothingAndCatchesAClick) {
  GameObject* go = scene->Element("Blocker", {100, 100, 300, 300});
  auto* empty = go->AddComponent<EmptyForRaycast>();
  // The button has no image of its own here, so a tap can reach it only through the empty graphic.
  auto* button = go->AddComponent<ui::Button>();
  int clicks = 0;
  button->onClick()->AddListener(ui::MakeAction([&] { ++clicks; }));
  Tick();
  // At least one rebuild has to have happened, or the empty vertex list would only show that no
  // mesh was built yet.
  EXPECT_GE(empty->meshRebuildCount(), 1);
  EXPECT_TRUE(empty->mesh().vertices.empty());
  scene->Tap({200, 200});
  EXPECT_EQ(clicks, 1);
  scene->Tap({50, 50});  // outside
  EXPECT_EQ(clicks, 1);
  Expose("empty", empty);
  EXPECT_EQ(Eval("empty.raycastTarget"), "true");
}

TEST_F(SmallWidgetsTest, SkewImageMovesEachCornerAndEveryLaterVertexByTheRightBottomOffset) {
  auto sprite = ui::Sprite::Create(std::make_shared<ui::Texture2D>(64, 64), {0, 0, 64, 64}, {0.5f, 0.5f});
  sprite->SetBorder({8, 8, 8, 8});
  // The four offsets all differ, and one has a depth part, so a swapped corner or a dropped z
  // shows up as a wrong position.
  const Vector3 lb{1, 0, 0}, lt{0, 2, 0}, rt{3, 3, 1}, rb{-4, 0, 0};
  for (auto type : {ui::Image::Type::Simple, ui::Image::Type::Sliced}) {
    // A plain image with the same rectangle, sprite and type serves as the reference: each skewed
    // vertex is compared with its counterpart there.
    auto* plain = scene->ImageAt("Plain", {0, 0, 100, 50});
    auto* skew = scene->Element("Skew", {0, 0, 100, 50})->AddComponent<SkewImage>();
    for (ui::Image* image : {plain, static_cast<ui::Image*>(skew)}) {
      image->SetSprite(sprite);
      image->SetType(type);
    }
    skew->SetOffsetLeftBottom(lb);
    skew->SetOffsetLeftTop(lt);
    skew->SetOffsetRightTop(rt);
    skew->SetOffsetRightBottom(rb);
    Tick();
    const auto& before = plain->mesh().vertices;
    const auto& after = skew->mesh().vertices;
    // A simple image is one quad of 4 vertices. The 8 px borders cut a sliced one into nine quads,
    // 9 * 4 = 36.
    ASSERT_EQ(after.size(), type == ui::Image::Type::Simple ? 4u : 36u);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      // The offset goes by vertex index, not by place in the picture: 0, 1 and 2 take their own,
      // and index 3 onwards takes the right bottom one. For a sliced image that is 33 of 36
      // vertices.
      const Vector3 offset = i == 0 ? lb : i == 1 ? lt : i == 2 ? rt : rb;
      EXPECT_EQ(after[i].position, before[i].position + offset) << i;
    }
    const int built = skew->meshRebuildCount();
    skew->SetOffsetRightTop({0, 0, 0});  // a setter marks the graphic for rebuilding
    Tick();
    EXPECT_EQ(skew->meshRebuildCount(), built + 1);
    // With its offset at zero, vertex 2 is back at the plain image's position, so the rebuild
    // starts from fresh vertices and does not add to the skewed ones.
    EXPECT_EQ(skew->mesh().vertices[2].position, before[2].position);
    engine::DestroyImmediate(plain->gameObject());
    engine::DestroyImmediate(skew->gameObject());
  }
}

TEST_F(SmallWidgetsTest, TemplatePlaceHolderCarriesItsFieldsOnARectTransform) {
  GameObject* go = GameObject::Create("Slot");
  // The object is created bare, not through the scene's element helper, so the RectTransform
  // checked next has to come with the component.
  auto* holder = go->AddComponent<TemplatePlaceHolder>();
  EXPECT_NE(ui::RectTransform::Of(go), nullptr);
  holder->Tag = "reward";
  // The clone keeps the tag set on the original, while the template reference, never set, stays
  // null.
  auto* copy = engine::Instantiate(go)->GetComponent<TemplatePlaceHolder>();
  EXPECT_EQ(copy->Tag, "reward");
  EXPECT_EQ(copy->Template, nullptr);
}

}  // namespace
}  // namespace ZuFramework::UIKit
