// The host-side extensions: getting or adding a component, fixed-width text,
// emptying a concurrent queue, the one-component transform and rectangle
// setters (guarded and unguarded), and the particle helpers' look-up.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "core/concurrent_queue.h"
#include "core/game_object_extensions.h"
#include "core/particle_utility.h"
#include "core/string_builder_extensions.h"
#include "core/transform_extensions.h"
#include "core/zu_argument_error.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace {

using namespace ZuFramework;
using engine::Vector2;
using engine::Vector3;

TEST(GetOrAddComponent, GivesTheComponentThereAddsAMissingOneAndNullForAMissingObject) {
  engine::Engine engine;
  engine::GameObject* row = engine::GameObject::Create("Row");
  auto* added = GameObjectExtensions::GetOrAddComponent<ui::CanvasGroup>(row);
  ASSERT_NE(added, nullptr);
  // The second call has to find the first CanvasGroup and return the same pointer; the count of
  // one below shows that nothing was stacked on the object.
  EXPECT_EQ(GameObjectExtensions::GetOrAddComponent<ui::CanvasGroup>(row), added);
  EXPECT_EQ(row->GetComponents<ui::CanvasGroup>().size(), 1u);
  // A kind of the asked type counts as having one.
  EXPECT_EQ(GameObjectExtensions::GetOrAddComponent<engine::Component>(row),
            row->GetComponent<engine::Component>());

  // A null pointer and a destroyed object give the same answer. After DestroyImmediate, row still
  // holds its old address, so a plain null test in the helper would not be enough to pass the last
  // line.
  EXPECT_EQ(GameObjectExtensions::GetOrAddComponent<ui::CanvasGroup>(nullptr), nullptr);
  engine::DestroyImmediate(row);
  EXPECT_EQ(GameObjectExtensions::GetOrAddComponent<ui::CanvasGroup>(row), nullptr);
}

TEST(AppendFixedWidth, PadsToTheWidthBeforeOrAfterTheText) {
  // A text of nullopt stands for a missing one. It is written as "null" and counts as four
  // characters, so a width of 6 leaves room for two fills.
  struct Case {
    std::optional<std::string> text;
    int width;
    bool padLeft;
    std::string fill;
    std::string appended;
  };
  // The fill is added whole until the width is reached: "ab" with width 5 and fill "--" grows from
  // 2 to 4 to 6, which gives four dashes. A width below the text's length, negative ones included,
  // adds nothing.
  const Case cases[] = {
      {"ab", 5, true, ".", "...ab"},
      {"ab", 5, false, "--", "ab----"},  // a long fill may pass the width by less than one fill
      {std::nullopt, 2, false, " ", "null"},
      {std::nullopt, 6, true, "*", "**null"},
      {"abcdef", 3, true, ".", "abcdef"},  // no padding for a text at least as long as the width
      {"ab", 5, true, "", "ab"},           // an empty fill pads nothing (and ends)
      {"ab", 5, false, "", "ab"},
      {"ab", -1, true, ".", "ab"},
      {"日本", 4, true, "・", "・・日本"},  // lengths count code points
  };
  for (const Case& c : cases) {
    // The builder starts with a bracket to show that existing text is kept and does not count
    // towards the width. If it did, "ab" with width 5 would get two dots and not three.
    std::string builder = "[";
    std::optional<std::string_view> text;
    // The view points into the string held by the case, which outlives the call because the array
    // lives until the test ends.
    if (c.text) text = *c.text;
    StringBuilderExtensions::AppendFixedWidth(builder, text, c.width, c.padLeft, c.fill);
    EXPECT_EQ(builder, "[" + c.appended)
        << (c.text ? *c.text : "null") << " width " << c.width << " fill '" << c.fill << "'";
  }
}

TEST(CollectionExtensions, ClearEmptiesAQueueWhileAnotherThreadStillAdds) {
  ConcurrentQueue<int> queue;
  for (int i = 0; i < 100; ++i) queue.Enqueue(i);
  CollectionExtensions::Clear(queue);
  EXPECT_TRUE(queue.IsEmpty());
  CollectionExtensions::Clear(queue);  // an empty queue stays empty

  // From here until the join, the producer may add at any moment, so nothing is asserted about the
  // queue in between.
  std::thread producer([&] {
    for (int i = 0; i < 10000; ++i) queue.Enqueue(i);
  });
  // How many items this call removes depends on timing; the point is that it returns and does no
  // harm while items still arrive.
  CollectionExtensions::Clear(queue);
  // After the join no more items can come, so the next Clear must leave the queue truly empty.
  // Checking before it would make the result depend on the scheduler.
  producer.join();
  CollectionExtensions::Clear(queue);
  int item = -1;
  EXPECT_FALSE(queue.TryDequeue(item));
  EXPECT_EQ(queue.Count(), 0u);
}

// Each test starts with a 100 by 50 box at (10, 20) under a 400 by 200 panel. The expected values
// below build on these numbers.
class TransformExtensionsTest : public testing::Test {
 protected:
  TransformExtensionsTest() {
    parent_ = engine::GameObject::Create("Panel");
    ui::RectTransform::GetOrAdd(parent_)->SetSizeDelta({400, 200});
    child_ = engine::GameObject::Create("Box");
    child_->transform()->SetParent(parent_->transform(), false);
    rect_ = ui::RectTransform::GetOrAdd(child_);
    rect_->SetSizeDelta({100, 50});
    rect_->SetAnchoredPosition({10, 20});
  }
  // Members are constructed before the constructor body runs, so the engine already exists when
  // the body creates the objects.
  engine::Engine engine_;
  engine::GameObject* parent_;
  engine::GameObject* child_;
  // This pointer is not cleared when child_ is destroyed, and the guarded test uses it as its
  // example of a destroyed target.
  ui::RectTransform* rect_;
};

// The steps build on each other: each expectation includes what earlier calls left behind, so
// changing their order changes the numbers.
TEST_F(TransformExtensionsTest, OneComponentSettersKeepTheOthers) {
  using R = RectTransformExtensions;
  R::SetAnchoredPosX(rect_, 30);
  EXPECT_EQ(rect_->anchoredPosition(), Vector2(30, 20));
  R::SetAnchoredPosY(rect_, -5);
  EXPECT_EQ(rect_->anchoredPosition(), Vector2(30, -5));
  R::SetWidth(rect_, 120);
  R::SetHeight(rect_, 60);
  EXPECT_EQ(rect_->sizeDelta(), Vector2(120, 60));
  R::SetAnchorMin(rect_, 0, 0);
  R::SetAnchorMax(rect_, 1, 0.5f);
  EXPECT_EQ(rect_->anchorMax(), Vector2(1, 0.5f));
  // Read only after size and anchors are set, so that the comparison below sees just the effect of
  // SetOffsetMinX.
  Vector2 max = rect_->offsetMax();
  R::SetOffsetMinX(rect_, -7);
  EXPECT_FLOAT_EQ(R::GetOffsetMinX(rect_), -7);
  EXPECT_EQ(rect_->offsetMax(), max);  // the opposite corner stays
  // Only y is set here, so x must still equal the corner saved above.
  R::SetOffsetMaxY(rect_, 9);
  EXPECT_FLOAT_EQ(R::GetOffsetMaxY(rect_), 9);
  EXPECT_FLOAT_EQ(R::GetOffsetMaxX(rect_), max.x);
  R::SetLocalEulerAngles(rect_, 0, 0, 90);
  EXPECT_NEAR(child_->transform()->localEulerAngles().z, 90, 1e-3);
  EXPECT_EQ(R::GetWorldCorners(rect_), rect_->GetWorldCorners());

  using T = TransformExtensions;
  engine::Transform* t = child_->transform();
  t->SetLocalScale({1, 2, 3});
  // The form with two values leaves z alone: (1, 2, 3) becomes (4, 5, 3).
  T::SetScale(t, 4, 5);
  EXPECT_EQ(t->localScale(), Vector3(4, 5, 3));
  T::SetScaleZ(t, 6);
  T::SetScaleX(t, 7);
  EXPECT_EQ(t->localScale(), Vector3(7, 5, 6));
  T::SetScale(t, 1, 1, 1);
  T::SetLocalPos(t, 1, 2, 3);
  T::SetLocalPosY(t, 8);
  EXPECT_EQ(t->localPosition(), Vector3(1, 8, 3));
  // With the parent at x = 100, a world x of 150 means a local x of 150 - 100 = 50. The parent's y
  // is 0, so the child's world y stays at its local 8.
  parent_->transform()->SetPosition({100, 0, 0});
  T::SetPositionX(t, 150);
  EXPECT_NEAR(t->position().x, 150, 1e-4);
  EXPECT_NEAR(t->localPosition().x, 50, 1e-4);
  EXPECT_NEAR(t->position().y, 8, 1e-4);
}

TEST_F(TransformExtensionsTest, GuardedSettersIgnoreAMissingObjectAndTheOthersRaise) {
  using R = RectTransformExtensions;
  engine::DestroyImmediate(child_);
  // The loop runs the same calls on a null pointer and on one whose object was destroyed, as both
  // must count as missing.
  for (ui::RectTransform* gone : {static_cast<ui::RectTransform*>(nullptr), rect_}) {
    R::SetAnchoredPosX(gone, 1);
    R::SetSize(gone, 1, 1);
    R::SetLocalEulerAngles(gone, 0, 0, 1);
    TransformExtensions::SetScale(gone ? gone->transform() : nullptr, 1, 1);
    // The split is not between setters and getters: the offset setter raises as well, while the
    // position, size, rotation and scale setters return quietly.
    EXPECT_THROW(R::SetOffsetMinX(gone, 1), ZuArgumentError);
    EXPECT_THROW(R::GetOffsetMaxY(gone), ZuArgumentError);
    EXPECT_THROW(R::GetLocalCorners(gone), ZuArgumentError);
  }
}

TEST(ParticleUtility, TheLookUpTakesTheObjectOrTheParticleComponentOnly) {
  engine::Engine engine;
  engine::GameObject* fx = engine::GameObject::Create("Fx");
  auto* ps = fx->AddComponent<engine::ParticleSystem>();
  // No renderer is added by hand. The test relies on one coming with the particle system, and
  // reads its materials at the end.
  auto* renderer = fx->GetComponent<engine::ParticleSystemRenderer>();
  engine::GameObject* gone = engine::GameObject::Create("Gone");
  // Taken before the object is destroyed, so that the table can pass a pointer to a component that
  // is gone.
  auto* goneSystem = gone->AddComponent<engine::ParticleSystem>();
  engine::DestroyImmediate(gone);
  engine::GameObject* plain = engine::GameObject::Create("Plain");

  struct Case {
    const char* what;
    engine::Object* target;
    engine::ParticleSystem* system;
    engine::ParticleSystemRenderer* renderer;
  };
  // Only the object leads to both results. The system does not lead to its renderer, nor the
  // renderer to its system, and a transform leads to neither even though its object has both.
  const Case cases[] = {
      {"the object", fx, ps, renderer},
      {"the particle system", ps, ps, nullptr},
      {"the renderer", renderer, nullptr, renderer},
      {"the object's transform", fx->transform(), nullptr, nullptr},
      {"an object without one", plain, nullptr, nullptr},
      {"a destroyed object", gone, nullptr, nullptr},
      {"a destroyed system", goneSystem, nullptr, nullptr},
      {"nothing", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParticleUtility::GetParticle(c.target), c.system) << c.what;
    EXPECT_EQ(ParticleUtility::GetParticleRenderer(c.target), c.renderer) << c.what;
  }

  ps->shape().scale = {1, 3, 4};
  ParticleUtility::SetParticleScaleX(fx, 2);
  EXPECT_EQ(ps->shape().scale, Vector3(2, 3, 4));
  ParticleUtility::SetParticleScaleY(ps, 5);
  EXPECT_EQ(ps->shape().scale, Vector3(2, 5, 4));
  ParticleUtility::SetParticleColor(fx->transform(), 1, 0, 0, 1);  // a transform is no target
  // The starting colour is opaque white, so red here would mean that the transform had been
  // accepted as a target.
  EXPECT_EQ(ps->main().startColor, engine::Color(1, 1, 1, 1));
  ParticleUtility::SetParticleColor(fx, 1, 0, 0, 0.5f);
  EXPECT_EQ(ps->main().startColor, engine::Color(1, 0, 0, 0.5f));
  ParticleUtility::SetLoop(fx, false);
  ParticleUtility::SetDuration(ps, 2.5f);
  EXPECT_FALSE(ParticleUtility::GetLoop(fx));
  EXPECT_EQ(ParticleUtility::GetDuration(fx), 2.5f);
  // With no particle system to ask, the getters fall back to 0 and false and do not raise.
  EXPECT_EQ(ParticleUtility::GetDuration(plain), 0);
  EXPECT_FALSE(ParticleUtility::GetLoop(plain));
  auto glow = engine::Material::Create("Glow");
  ParticleUtility::SetRenderMaterial(fx, glow);
  ParticleUtility::SetTrailRenderMaterial(renderer, glow);
  ParticleUtility::SetRenderMaterial(ps, nullptr);  // the system is no renderer: nothing
  EXPECT_EQ(renderer->material(), glow);
  EXPECT_EQ(renderer->trailMaterial(), glow);
}

}  // namespace
