// ExText's mesh population and Italic on the real engine and UI stand-in:
// the plain mesh when every switch is off, shadow and outline copies in
// drawing order, bending, the gradient, grey mode, and the italic slant on
// a plain text and on an ExText's copies.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/ui/vertex_helper.h"
#include "fixtures/ui_scene.h"
#include "ui/ex_text.h"
#include "ui/italic.h"

namespace ZuFramework {
namespace {

using engine::Vector3;
using ui::UIVertex;

// The mesh as its triangle stream.
std::vector<UIVertex> Stream(const ui::UIMesh& mesh) {
  std::vector<UIVertex> out;
  for (std::uint32_t i : mesh.indices) out.push_back(mesh.vertices[i]);
  return out;
}

bool Near(Vector3 a, Vector3 b) {
  return Vector3::Approximately(a, b, 1e-4f);
}

class ExTextTest : public testing::Test {
 protected:
  // A text in a 200 x 100 rectangle with its local origin at the lower left.
  template <class T = ExText>
  T* NewText(const char* text, float width = 200) {
    auto* t = scene_.Element("Label", {0, 0, width, 100})->AddComponent<T>();
    t->SetFontSize(20);
    t->SetText(text);
    return t;
  }
  ui::testing::UiScene scene_{1000, 2000};
};

TEST_F(ExTextTest, AllSwitchesOffGiveThePlainTextsMeshTriangleOrderIncluded) {
  ui::Text* plain = NewText<ui::Text>("ab c");
  ExText* ex = NewText("ab c");
  ex->Rebuild();
  plain->Rebuild();
  EXPECT_EQ(ex->mesh(), plain->mesh());
  EXPECT_EQ(ex->mesh().indices.size(), 4u * 6);
}

TEST_F(ExTextTest, OutlineCopiesLieAroundTheTextBetweenShadowAndText) {
  ExText* t = NewText("a");
  t->shadowEnable = true;
  t->outlineEnable = true;
  t->outlineStrength = 4;
  t->outlineOffset = 2;
  t->Rebuild();
  const auto& v = t->mesh().vertices;
  ASSERT_EQ(v.size(), 4u * (4 + 2));  // (n + 2) times the glyph's vertices
  const Vector3 ul{0, 100, 0};
  EXPECT_TRUE(Near(v[0].position, ul + Vector3{0, -1, 0}));  // the shadow first
  const Vector3 offsets[] = {{0, 2, 0}, {2, 0, 0}, {0, -2, 0}, {-2, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(Near(v[4 * (k + 1)].position, ul + offsets[k])) << k;
    EXPECT_EQ(v[4 * (k + 1)].color, (engine::Color32{0, 0, 0, 255}));
  }
  EXPECT_EQ(v[20].position, ul);                           // the text on top
  EXPECT_EQ(v[0].color, (engine::Color32{0, 0, 0, 102}));  // 0.4 of 255, rounded
  EXPECT_EQ(t->mesh().indices[6], 4u);  // each quad as 0, 1, 2, 2, 3, 0 of its own vertices

  t->outlineStrength = 0;
  t->Rebuild();
  EXPECT_EQ(t->mesh().vertices.size(), 8u);  // strength 0: no outline copies
}

TEST_F(ExTextTest, BendingLiftsTurnsOrLeavesTheGlyphs) {
  // A curve of 1 everywhere, bendOffset 10, 200 units wide: every glyph 20 up, unturned.
  ExText* t = NewText("aaaaaaaaaaaaaaaaaaaa");  // 20 glyphs of 10
  t->bendEnable = true;
  t->bendCurve = std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::Constant(0, 1, 1));
  t->bendOffset = 10;
  ui::Text* plain = NewText<ui::Text>("aaaaaaaaaaaaaaaaaaaa");
  t->Rebuild();
  plain->Rebuild();
  ASSERT_EQ(t->mesh().vertices.size(), plain->mesh().vertices.size());
  for (std::size_t i = 0; i < plain->mesh().vertices.size(); ++i)
    EXPECT_TRUE(Near(t->mesh().vertices[i].position, plain->mesh().vertices[i].position + Vector3{0, 20, 0}))
        << i;

  t->bendOffset = 0;  // no height: the corners stay (z is 0 anyway)
  t->Rebuild();
  for (std::size_t i = 0; i < plain->mesh().vertices.size(); ++i)
    EXPECT_TRUE(Near(t->mesh().vertices[i].position, plain->mesh().vertices[i].position)) << i;

  t->bendOffset = 10;  // a rising curve turns the glyphs: the left edge leans back
  t->bendCurve = std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::Linear(0, 0, 1, 1));
  t->Rebuild();
  const auto& b = t->mesh().vertices;
  EXPECT_LT(b[4].position.x, b[7].position.x);  // second glyph: upper left left of lower left
  EXPECT_GT(b[4].position.y, plain->mesh().vertices[4].position.y);

  ExText* blank = NewText("   ");  // every vertex on one x: zero width, not bent
  blank->bendEnable = true;
  blank->bendOffset = 50;
  blank->bendCurve = t->bendCurve;
  blank->SetText(" ");
  blank->Rebuild();
  ASSERT_EQ(blank->mesh().vertices.size(), 4u);
  EXPECT_EQ(blank->mesh().vertices[0].position, (Vector3{0, 84, 0}));

  ExText* noCurve = NewText("ab");  // no curve: nothing bent
  noCurve->bendEnable = true;
  noCurve->bendOffset = 10;
  noCurve->Rebuild();
  EXPECT_EQ(noCurve->mesh().vertices[0].position, (Vector3{0, 100, 0}));
}

TEST_F(ExTextTest, GradientAndGreyModeColourTheGlyphs) {
  ExText* t = NewText("a");
  t->SetColor({0.2f, 0.4f, 0.6f, 0.8f});
  const engine::Color original = t->color();
  t->shadowEnable = true;
  t->outlineEnable = true;
  t->SetIsGray(true);
  EXPECT_TRUE(t->isGray());
  scene_.engine.Tick();  // the colour change rebuilt the mesh
  const auto& v = t->mesh().vertices;
  ASSERT_EQ(v.size(), 8u);  // the shadow and the text, no outline in grey mode
  EXPECT_EQ(v[4].color, (engine::Color32{128, 128, 128, 255}));
  t->SetIsGray(true);  // on again keeps the first saved colour
  t->SetIsGray(false);
  EXPECT_EQ(t->color(), original);
  EXPECT_FALSE(t->isGray());

  t->gradientEnable = true;
  t->gradientTop = {1, 0, 0, 1};
  t->gradientBottom = {0, 0, 1, 0.5f};
  t->SetIsGray(true);
  scene_.engine.Tick();
  const auto s = Stream(t->mesh());
  ASSERT_EQ(s.size(), 12u);
  // The text's corners 0, 1, 2, 2, 3, 0: the gradient replaces the grey; the
  // shadow is made from the coloured list but in its own colour.
  const engine::Color32 top{255, 0, 0, 255}, bottom{0, 0, 255, 128};
  const engine::Color32 expected[] = {top, top, bottom, bottom, bottom, top};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s[6 + i].color, expected[i]) << i;
  EXPECT_EQ(s[0].color, (engine::Color32{0, 0, 0, 102}));
}

TEST_F(ExTextTest, ItalicMovesTheUpperCornersOfEachQuad) {
  ui::Text* plain = NewText<ui::Text>("a");
  auto* italic = plain->gameObject()->AddComponent<Italic>();
  italic->SetSlope(3);
  scene_.engine.Tick();
  const auto s = Stream(plain->mesh());
  ASSERT_EQ(s.size(), 6u);
  const Vector3 expected[] = {{3, 100, 0}, {13, 100, 0}, {10, 80, 0}, {10, 80, 0}, {0, 80, 0}, {3, 100, 0}};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s[i].position, expected[i]) << i;
  EXPECT_EQ(plain->mesh().vertices.size(), 6u);  // three new vertices a triangle

  ExText* ex = NewText("a");  // on an ExText the copies slant too
  ex->shadowEnable = true;
  ex->gameObject()->AddComponent<Italic>()->SetSlope(3);
  scene_.engine.Tick();
  const auto e = Stream(ex->mesh());
  ASSERT_EQ(e.size(), 12u);
  EXPECT_EQ(e[0].position, (Vector3{3, 99, 0}));
  EXPECT_EQ(e[4].position, (Vector3{0, 79, 0}));
  EXPECT_EQ(e[6].position, (Vector3{3, 100, 0}));

  italic->SetEnabled(false);
  scene_.engine.Tick();
  EXPECT_EQ(Stream(plain->mesh())[0].position, (Vector3{0, 100, 0}));
}

TEST_F(ExTextTest, ItalicBringsItsTextAlong) {
  engine::GameObject* bare = engine::GameObject::Create("Bare");
  bare->AddComponent<Italic>();
  EXPECT_NE(bare->GetComponent<ui::Text>(), nullptr);
  engine::GameObject* ex = scene_.Element("Ex", {0, 0, 10, 10});
  ex->AddComponent<ExText>();
  ex->AddComponent<Italic>();
  EXPECT_EQ(ex->GetComponents<ui::Text>().size(), 1u);
}

}  // namespace
}  // namespace ZuFramework
