// UI meshes on the real engine: the mesh builder, the text's glyph quads and
// its font metrics, the rebuild in the frame's canvas step, the shadow,
// outline and vertex-gradient effects, exact-type look-ups and required
// components.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/component_lookup.h"
#include "engine/console.h"
#include "engine/ui/image.h"
#include "engine/ui/shadow.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/texture2d.h"
#include "engine/ui/vertex_gradient.h"
#include "engine/ui/vertex_helper.h"
#include "fixtures/ui_scene.h"

namespace {

using engine::Vector3;
using ui::UIVertex;

UIVertex At(float x, float y) {
  UIVertex v;
  v.position = {x, y, 0};
  return v;
}

std::vector<Vector3> Positions(const ui::UIMesh& mesh) {
  std::vector<Vector3> out;
  for (std::uint32_t i : mesh.indices) out.push_back(mesh.vertices[i].position);
  return out;
}

TEST(VertexHelper, QuadStreamListsCornersZeroOneTwoTwoThreeZero) {
  ui::VertexHelper vh;
  for (auto [x, y] : {std::pair{0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}}) vh.AddVert(At(x, y));
  vh.AddTriangle(0, 1, 2);
  vh.AddTriangle(2, 3, 0);
  EXPECT_THROW(vh.AddTriangle(0, 1, 4), std::out_of_range);
  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  ASSERT_EQ(stream.size(), 6u);
  const float xs[] = {0, 1, 1, 1, 0, 0}, ys[] = {1, 1, 0, 0, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(stream[i].position, (Vector3{xs[i], ys[i], 0})) << i;

  stream.push_back(At(5, 5));  // an incomplete triangle is dropped
  vh.Clear();
  vh.AddUIVertexTriangleStream(stream);
  EXPECT_EQ(vh.currentVertCount(), 6);
  EXPECT_EQ(vh.indices(), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
}

class MeshTest : public testing::Test {
 protected:
  // A text in a 200 x 100 rectangle whose lower left corner is its local origin.
  ui::Text* NewText(const std::string& text, int size = 20) {
    auto* t = scene_.Element("Label", {0, 0, 200, 100})->AddComponent<ui::Text>();
    t->SetFontSize(size);
    t->SetText(text);
    return t;
  }
  ui::testing::UiScene scene_{1000, 2000};
};

// Each case: the glyph quad of the first code point (upper left, lower right).
TEST_F(MeshTest, GlyphQuadsFollowAlignmentAndFontMetrics) {
  struct Case {
    ui::TextAnchor anchor;
    const char* text;
    float left, top, right, bottom;
  } cases[] = {
      {ui::TextAnchor::UpperLeft, "ab", 0, 100, 10, 80},
      {ui::TextAnchor::UpperRight, "ab", 180, 100, 190, 80},
      {ui::TextAnchor::MiddleCenter, "ab", 90, 60, 100, 40},
      {ui::TextAnchor::LowerLeft, "ab", 0, 20, 10, 0},
      {ui::TextAnchor::LowerCenter, "\xE4\xB8\x80x", 85, 20, 105, 0},  // a wide glyph is a full em
      {ui::TextAnchor::LowerLeft, "a\nb", 0, 40, 10, 20},              // two lines stand on the bottom
  };
  for (const Case& c : cases) {
    ui::Text* t = NewText(c.text);
    t->SetAlignment(c.anchor);
    t->Rebuild();
    const auto& v = t->mesh().vertices;
    ASSERT_GE(v.size(), 4u) << c.text;
    EXPECT_EQ(v[0].position, (Vector3{c.left, c.top, 0})) << static_cast<int>(c.anchor) << " " << c.text;
    EXPECT_EQ(v[2].position, (Vector3{c.right, c.bottom, 0})) << static_cast<int>(c.anchor) << " " << c.text;
    engine::DestroyImmediate(t->gameObject());
  }
}

TEST_F(MeshTest, OneQuadPerCodePointBlanksAtThePenAndWrapAtTheLastBlank) {
  ui::Text* t = NewText("ab cd\n", 20);
  t->Rebuild();
  const auto& v = t->mesh().vertices;
  ASSERT_EQ(v.size(), 6u * 4);
  EXPECT_EQ(t->mesh().indices.size(), 6u * 6);
  // The blank: four corners at the pen on the baseline (ascent 0.8 of 20 below the top).
  for (int i = 8; i < 12; ++i) EXPECT_EQ(v[i].position, (Vector3{20, 84, 0}));
  EXPECT_EQ(v[12].position.x, 30);

  t->SetText("aaaaaaaaaaaaaaaaaaa bbbb");  // 19 a's fit in 200 units; the b's wrap as one word
  t->Rebuild();
  const auto& w = t->mesh().vertices;
  ASSERT_EQ(w.size(), 24u * 4);
  EXPECT_EQ(w[20 * 4].position, (Vector3{0, 80, 0}));  // first b: next line, left edge
  t->SetHorizontalOverflow(ui::HorizontalWrapMode::Overflow);
  t->Rebuild();
  EXPECT_EQ(t->mesh().vertices[20 * 4].position, (Vector3{200, 100, 0}));
}

// Rich text at size 20, upper left (top 100, baseline 84): every code point
// owns four vertices; markup is zero-area at the pen, a quad tag's first code
// point owns its box, a size tag sizes what it encloses.
TEST_F(MeshTest, RichTextMarkupKeepsFourVerticesPerCodePoint) {
  struct Case {
    const char* text;
    std::size_t codePoints;
    int quad;  // the quad whose corners are checked
    float left, top, right, bottom;
  } cases[] = {
      {"a<b>b</b>", 9, 0, 0, 100, 10, 80},
      {"a<b>b</b>", 9, 1, 10, 84, 10, 84},                        // "<" of <b>: at the pen, no area
      {"a<b>b</b>", 9, 4, 10, 100, 20, 80},                       // b follows a without room for the tag
      {"a<quad width=30 height=40 />b", 29, 1, 10, 120, 40, 80},  // the box stands on the em box's bottom
      {"a<quad width=30 height=40 />b", 29, 28, 40, 100, 50, 80},
      {"a<quad width=2.5 height=20 />", 29, 1, 10, 100, 12.5f, 80},
      {"<size=40>a</size>b", 18, 9, 0, 116, 20, 76},  // ascent 0.8 of 40 above the baseline
      {"a<q>b", 5, 1, 10, 100, 20, 80},               // not a tag: drawn as it stands
  };
  for (const Case& c : cases) {
    ui::Text* t = NewText(c.text);
    t->Rebuild();
    const auto& v = t->mesh().vertices;
    ASSERT_EQ(v.size(), c.codePoints * 4) << c.text;
    const auto q = static_cast<std::size_t>(c.quad) * 4;
    EXPECT_EQ(v[q].position, (Vector3{c.left, c.top, 0})) << c.text << " quad " << c.quad;
    EXPECT_EQ(v[q + 2].position, (Vector3{c.right, c.bottom, 0})) << c.text << " quad " << c.quad;
    engine::DestroyImmediate(t->gameObject());
  }
  ui::Text* plain = NewText("a<b>b</b>");
  plain->SetSupportRichText(false);
  plain->Rebuild();
  EXPECT_EQ(plain->mesh().vertices[4].position, (Vector3{10, 100, 0}));  // "<" drawn as a glyph
  EXPECT_FLOAT_EQ(ui::TextMetrics::PreferredWidth("a<quad width=30 height=40 />b", 20, true), 50);
}

TEST_F(MeshTest, ColourTagsTintWhatTheyEncloseAndTheTextureSwitchIsCounted) {
  ui::Text* t = NewText("a<color=#FF000080>b</color>c");
  t->Rebuild();
  const auto& v = t->mesh().vertices;
  ASSERT_EQ(v.size(), 28u * 4);
  EXPECT_EQ(v[0].color, (engine::Color32{255, 255, 255, 255}));
  EXPECT_EQ(v[18 * 4].color, (engine::Color32{255, 0, 0, 128}));
  EXPECT_EQ(v[27 * 4].color, (engine::Color32{255, 255, 255, 255}));

  EXPECT_TRUE(t->reactsToFontTextureRebuild());
  t->SetReactToFontTextureRebuild(false);
  t->SetReactToFontTextureRebuild(false);
  t->SetReactToFontTextureRebuild(true);
  EXPECT_EQ(t->fontTextureReactionSwitches(), 2);
}

TEST_F(MeshTest, FontAssetsCarryTheMetricsAndBadOnesAreRefused) {
  engine::BundleAsset asset("Title.fontsettings", engine::AssetType::Font,
                            R"({"format": 1, "narrowAdvance": 0.6, "wideAdvance": 1.2, "lineHeight": 1.5,
                                "ascent": 0.75})");
  auto font = ui::Font::FromAsset(asset);
  EXPECT_EQ(font->name(), "Title");
  EXPECT_EQ(font->metrics(), (ui::FontMetrics{0.6f, 1.2f, 1.5f, 0.75f}));
  ui::Text* t = NewText("ab\ncd", 10);
  EXPECT_FLOAT_EQ(t->preferredWidth(), 10);
  EXPECT_FLOAT_EQ(t->preferredHeight(), 20);
  t->SetFont(font);
  EXPECT_FLOAT_EQ(t->preferredWidth(), 12);
  EXPECT_FLOAT_EQ(t->preferredHeight(), 30);
  t->Rebuild();
  EXPECT_EQ(t->mesh().vertices[0].position, (Vector3{0, 100, 0}));
  EXPECT_FLOAT_EQ(t->mesh().vertices[2].position.y, 90);

  for (const char* bad : {"not json", "[]", R"({"ascent": 2})", R"({"lineHeight": 0})", R"({"size": 1})",
                          R"({"format": 2})", R"({"narrowAdvance": "wide"})"})
    EXPECT_THROW(ui::Font::FromJson("Bad", bad), std::invalid_argument) << bad;
}

TEST_F(MeshTest, ChangesRebuildOnceInTheCanvasStepOfTheFrame) {
  ui::Text* t = NewText("ab");
  scene_.engine.Tick();
  EXPECT_EQ(t->meshRebuildCount(), 1);
  EXPECT_EQ(t->mesh().vertices.size(), 8u);
  t->SetText("abc");
  t->SetColor({1, 0, 0, 1});
  t->SetFontSize(30);
  EXPECT_EQ(t->mesh().vertices.size(), 8u);  // nothing before the step
  scene_.engine.Tick();
  EXPECT_EQ(t->meshRebuildCount(), 2);
  EXPECT_EQ(t->mesh().vertices.size(), 12u);
  EXPECT_EQ(t->mesh().vertices[0].color, (engine::Color32{255, 0, 0, 255}));
  scene_.engine.Tick();
  EXPECT_EQ(t->meshRebuildCount(), 2);  // nothing changed, nothing rebuilt
  t->SetText("abc");
  scene_.engine.Tick();
  EXPECT_EQ(t->meshRebuildCount(), 2);  // the same text is no change

  t->gameObject()->SetActive(false);
  t->SetText("abcd");
  scene_.engine.Tick();
  EXPECT_EQ(t->meshRebuildCount(), 2);  // an inactive text waits
  t->gameObject()->SetActive(true);
  scene_.engine.Tick();
  EXPECT_EQ(t->meshRebuildCount(), 3);
  EXPECT_EQ(t->mesh().vertices.size(), 16u);

  t->rectTransform()->SetSizeDelta({400, 100});
  scene_.engine.Tick();
  EXPECT_EQ(t->meshRebuildCount(), 4);
}

TEST_F(MeshTest, ShadowAndOutlineDrawCopiesUnderTheGraphicInComponentOrder) {
  ui::Text* t = NewText("a");
  auto* shadow = t->gameObject()->AddComponent<ui::Shadow>();
  auto* outline = t->gameObject()->AddComponent<ui::Outline>();
  outline->SetEffectDistance({2, 3});
  outline->SetEffectColor({1, 0, 0, 1});
  scene_.engine.Tick();
  // The text's quad; the shadow makes [shadow, text]; the outline copies both.
  const auto p = Positions(t->mesh());
  ASSERT_EQ(p.size(), 6u * 2 * 5);
  const Vector3 ul{0, 100, 0};
  const Vector3 expected[] = {
      ul + Vector3{1 + 2, -1 + 3, 0}, ul + Vector3{2, 3, 0},    // copy (2, 3) of shadow and text
      ul + Vector3{1 + 2, -1 - 3, 0}, ul + Vector3{2, -3, 0},   // (2, -3)
      ul + Vector3{1 - 2, -1 + 3, 0}, ul + Vector3{-2, 3, 0},   // (-2, 3)
      ul + Vector3{1 - 2, -1 - 3, 0}, ul + Vector3{-2, -3, 0},  // (-2, -3)
      ul + Vector3{1, -1, 0},         ul};                      // the shadow, then the text
  for (int k = 0; k < 10; ++k) EXPECT_EQ(p[6 * k], expected[k]) << k;
  const auto& mesh = t->mesh();
  EXPECT_EQ(mesh.vertices[mesh.indices[6]].color, (engine::Color32{255, 0, 0, 255}));    // copy of the text
  EXPECT_EQ(mesh.vertices[mesh.indices[0]].color, (engine::Color32{255, 0, 0, 128}));    // of the shadow
  EXPECT_EQ(mesh.vertices[mesh.indices[6 * 8]].color, (engine::Color32{0, 0, 0, 128}));  // shadow: half black
  EXPECT_EQ(mesh.vertices[mesh.indices[6 * 9]].color, (engine::Color32{255, 255, 255, 255}));

  // Exact-type look-ups tell the outline from the shadow.
  EXPECT_EQ(engine::GetComponentsOfExactType<ui::Shadow>(*t->gameObject()), std::vector<ui::Shadow*>{shadow});
  EXPECT_EQ(t->gameObject()->GetComponents<ui::Shadow>().size(), 2u);

  outline->SetEnabled(false);
  engine::Destroy(shadow);
  scene_.engine.Tick();  // disabling rebuilds; the shadow goes at the frame's end
  scene_.engine.Tick();
  EXPECT_EQ(t->mesh().vertices.size(), 4u);  // the text's own quad again
}

TEST_F(MeshTest, GradientTintsOnlyVerticesOfTheGraphicsOwnColour) {
  ui::Text* t = NewText("a");
  t->SetColor({0.5f, 0.5f, 0.5f, 1});
  t->gameObject()->AddComponent<ui::Shadow>()->SetEffectColor({0, 0, 0, 1});
  auto* gradient = t->gameObject()->AddComponent<ui::VertexGradient>();
  gradient->SetColor1({1, 0, 0, 1});
  gradient->SetColor2({0, 0, 1, 1});
  scene_.engine.Tick();
  std::vector<UIVertex> s;
  ui::VertexHelper vh;
  for (const UIVertex& v : t->mesh().vertices) vh.AddVert(v);
  for (std::size_t i = 0; i < t->mesh().indices.size(); i += 3) {
    const auto& ix = t->mesh().indices;
    vh.AddTriangle(ix[i], ix[i + 1], ix[i + 2]);
  }
  vh.GetUIVertexStream(s);
  ASSERT_EQ(s.size(), 12u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s[i].color, (engine::Color32{0, 0, 0, 255})) << i;  // the shadow
  // The text: corners 0, 1, 2, 2, 3, 0 — top red, bottom blue, times its grey.
  const engine::Color32 top{128, 0, 0, 255}, bottom{0, 0, 128, 255};
  const engine::Color32 expected[] = {top, top, bottom, bottom, bottom, top};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s[6 + i].color, expected[i]) << i;

  gradient->SetGradientDirection(ui::VertexGradient::Direction::Horizontal);
  scene_.engine.Tick();
  const auto& m = t->mesh();
  EXPECT_EQ(m.vertices[m.indices[6]].color, top);                                // upper left: colour 1
  EXPECT_EQ(m.vertices[m.indices[7]].color, (engine::Color32{0, 0, 128, 255}));  // upper right: colour 2
}

// Effects told of their object's end while an engine goes must not leave the
// canvas step unhooked for the next engine (often at the same address).
TEST(MeshEngines, EveryNewEngineRebuildsAfterOneWentWithEffects) {
  for (int round = 0; round < 3; ++round) {
    ui::testing::UiScene scene(1000, 2000);
    auto* t = scene.Element("Label", {0, 0, 200, 100})->AddComponent<ui::Text>();
    t->gameObject()->AddComponent<ui::Outline>();
    t->SetText("a");
    scene.engine.Tick();
    EXPECT_EQ(t->mesh().vertices.size(), 6u * 5) << round;
  }
}

// A component that needs a text on its object.
class NeedsText : public engine::Component {
 public:
  void AddRequiredComponents(engine::GameObject& o) override { engine::RequireComponent<ui::Text>(o); }
};

TEST_F(MeshTest, RequiredComponentsComeFirstUnlessOneIsThere) {
  engine::GameObject* bare = engine::GameObject::Create("Bare");
  auto* needs = bare->AddComponent<NeedsText>();
  auto components = bare->components();
  ASSERT_EQ(components.size(), 4u);  // transform, the text (with its rect transform), the component
  EXPECT_NE(dynamic_cast<ui::Text*>(components[1]), nullptr);
  EXPECT_EQ(components.back(), needs);

  engine::GameObject* labelled = scene_.Element("Labelled", {0, 0, 10, 10});
  labelled->AddComponent<ui::Text>();
  labelled->AddComponent<NeedsText>();
  EXPECT_EQ(labelled->GetComponents<ui::Text>().size(), 1u);
}

}  // namespace

namespace {

struct Corner {
  float x, y, u, v;
};

std::vector<Corner> Corners(const ui::UIMesh& mesh) {
  std::vector<Corner> out;
  for (const UIVertex& v : mesh.vertices) out.push_back({v.position.x, v.position.y, v.uv0.x, v.uv0.y});
  return out;
}

void ExpectCorners(const ui::UIMesh& mesh, const std::vector<Corner>& expected) {
  const auto got = Corners(mesh);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_FLOAT_EQ(got[i].x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(got[i].y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(got[i].u, expected[i].u) << i;
    EXPECT_FLOAT_EQ(got[i].v, expected[i].v) << i;
  }
}

// An image of 100 x 60 whose sprite is the 50 x 30 pixels at (10, 20) of a
// 100 x 100 texture, at 100 pixels per unit (one pixel a canvas unit).
class ImageMeshTest : public testing::Test {
 protected:
  ui::Image* NewImage(engine::Vector4 border, ui::Image::Type type) {
    auto sprite =
        ui::Sprite::Create(std::make_shared<ui::Texture2D>(100, 100), {10, 20, 50, 30}, {0.5f, 0.5f});
    sprite->SetBorder(border);
    auto* image = scene_.ImageAt("Image", {0, 0, 100, 60});
    image->SetSprite(sprite);
    image->SetType(type);
    image->Rebuild();
    return image;
  }
  ui::testing::UiScene scene_{1000, 2000};
};

TEST_F(ImageMeshTest, SimpleImageIsOneQuadFromTheLeftBottomClockwise) {
  for (auto type : {ui::Image::Type::Simple, ui::Image::Type::Sliced}) {  // sliced without a border too
    ui::Image* image = NewImage({}, type);
    ExpectCorners(image->mesh(),
                  {{0, 0, 0.1f, 0.2f}, {0, 60, 0.1f, 0.5f}, {100, 60, 0.6f, 0.5f}, {100, 0, 0.6f, 0.2f}});
    EXPECT_EQ(image->mesh().indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0}));
    engine::DestroyImmediate(image->gameObject());
  }
}

TEST_F(ImageMeshTest, SlicedImageIsNineQuadsColumnByColumnFromTheLeftBottom) {
  ui::Image* image = NewImage({5, 4, 10, 6}, ui::Image::Type::Sliced);
  const ui::UIMesh& mesh = image->mesh();
  ASSERT_EQ(mesh.vertices.size(), 36u);
  ASSERT_EQ(mesh.indices.size(), 54u);
  const float xs[] = {0, 5, 90, 100}, ys[] = {0, 4, 54, 60};
  const float us[] = {0.1f, 0.15f, 0.5f, 0.6f}, vs[] = {0.2f, 0.24f, 0.44f, 0.5f};
  std::vector<Corner> expected;
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 3; ++y) {
      expected.push_back({xs[x], ys[y], us[x], vs[y]});
      expected.push_back({xs[x], ys[y + 1], us[x], vs[y + 1]});
      expected.push_back({xs[x + 1], ys[y + 1], us[x + 1], vs[y + 1]});
      expected.push_back({xs[x + 1], ys[y], us[x + 1], vs[y]});
    }
  }
  ExpectCorners(mesh, expected);
  EXPECT_EQ(std::vector<std::uint32_t>(mesh.indices.begin() + 48, mesh.indices.end()),
            (std::vector<std::uint32_t>{32, 33, 34, 34, 35, 32}));
}

TEST_F(ImageMeshTest, BordersWiderThanTheImageShrinkInProportion) {
  ui::Image* image = NewImage({150, 0, 50, 0}, ui::Image::Type::Sliced);
  const auto corners = Corners(image->mesh());
  EXPECT_FLOAT_EQ(corners[4].x, 0);  // the middle column's left edge: 150 of 200 scaled to 100
  EXPECT_FLOAT_EQ(corners[12].x, 75);
  EXPECT_FLOAT_EQ(corners[24].x, 75);  // the right column starts where the middle one ends
  EXPECT_FLOAT_EQ(corners[26].x, 100);
  EXPECT_THROW(image->sprite()->SetBorder({-1, 0, 0, 0}), std::invalid_argument);
}

TEST_F(ImageMeshTest, ANewSpriteOrTypeRebuildsTheMesh) {
  ui::Image* image = NewImage({5, 5, 5, 5}, ui::Image::Type::Simple);
  scene_.engine.Tick();
  const int built = image->meshRebuildCount();
  image->SetType(ui::Image::Type::Sliced);
  scene_.engine.Tick();
  EXPECT_EQ(image->meshRebuildCount(), built + 1);
  EXPECT_EQ(image->mesh().vertices.size(), 36u);
  image->SetType(ui::Image::Type::Sliced);
  image->SetSprite(image->sprite());
  scene_.engine.Tick();
  EXPECT_EQ(image->meshRebuildCount(), built + 1);
}

// A graphic that draws nothing is still hit by raycasts.
struct Invisible : ui::MaskableGraphic {
  void OnPopulateMesh(ui::VertexHelper& vh) override { vh.Clear(); }
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

TEST(GraphicRaycasts, AGraphicWithAnEmptyMeshIsStillHit) {
  ui::testing::UiScene scene(1000, 2000);
  auto* invisible = scene.Element("Invisible", {100, 100, 200, 200})->AddComponent<Invisible>();
  scene.engine.Tick();
  EXPECT_TRUE(invisible->mesh().vertices.empty());
  EXPECT_GE(invisible->meshRebuildCount(), 1);
  const auto hits = ui::GraphicRaycaster::RaycastAll({150, 150});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].gameObject.Get(), invisible->gameObject());
}

}  // namespace
