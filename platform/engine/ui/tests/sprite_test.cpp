// Textures, sprites and atlases, and what the graphics make of them: pixels
// addressed from the bottom, sprites that must lie inside their texture,
// atlases that hand out named copies, native sizes through the canvas's
// pixels per unit, and the fixed-advance text measure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas_scaler.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/texture2d.h"
#include "engine/web_request.h"
#include "fixtures/ui_scene.h"

namespace {

using engine::Rect;
using engine::Vector2;
using ui::Sprite;
using ui::Texture2D;

std::shared_ptr<Texture2D> Texture(int w, int h) {
  return std::make_shared<Texture2D>(w, h);
}

TEST(Textures, PixelsComeFromTheDecodedRowsAndCountUpFromTheBottom) {
  // Two rows as a decoder gives them: the top row red, the bottom row blue.
  engine::WebTexture decoded{1, 2, {255, 0, 0, 255, 0, 0, 255, 255}};
  auto tex = Texture2D::FromWebTexture(decoded);
  EXPECT_EQ(tex->GetPixel(0, 0), (engine::Color32{0, 0, 255, 255}));
  EXPECT_EQ(tex->GetPixel(0, 1), (engine::Color32{255, 0, 0, 255}));
  tex->SetPixel(0, 0, {1, 2, 3, 4});
  EXPECT_EQ(tex->rgba()[4], 1);
  EXPECT_THROW(tex->GetPixel(1, 0), std::out_of_range);
  EXPECT_THROW(Texture2D(0, 3), std::invalid_argument);
  EXPECT_THROW(Texture2D(2, 2, std::vector<std::uint8_t>(15)), std::invalid_argument);
}

TEST(Sprites, MustLieInsideTheirTextureWithAPositiveDensity) {
  auto tex = Texture(64, 32);
  tex->SetName("gem");
  auto whole = Sprite::Create(tex, {0, 0, 64, 32}, {0.5f, 0.5f});
  EXPECT_EQ(whole->name(), "gem");
  EXPECT_EQ(whole->pixelsPerUnit(), 100);
  EXPECT_EQ(whole->size(), (Vector2{0.64f, 0.32f}));
  struct Bad {
    const char* what;
    Rect rect;
    float pixelsPerUnit;
  };
  for (const Bad& b : {Bad{"past the right edge", {1, 0, 64, 32}, 100},
                       Bad{"below the bottom", {0, -1, 8, 8}, 100}, Bad{"no density", {0, 0, 8, 8}, 0}}) {
    SCOPED_TRACE(b.what);
    EXPECT_THROW(Sprite::Create(tex, b.rect, {0.5f, 0.5f}, b.pixelsPerUnit), std::invalid_argument);
  }
  EXPECT_THROW(Sprite::Create(nullptr, {0, 0, 1, 1}, {0, 0}), std::invalid_argument);
}

TEST(Sprites, AtlasHandsOutNamedCopies) {
  auto tex = Texture(64, 64);
  ui::SpriteAtlas atlas("icons");
  for (const char* name : {"icon-gold", "icon-gem"}) {
    auto s = Sprite::Create(tex, {0, 0, 32, 32}, {0, 0});
    s->SetName(name);
    atlas.Add(s);
  }
  auto replacement = Sprite::Create(tex, {32, 32, 32, 32}, {0, 0});
  replacement->SetName("icon-gem");
  atlas.Add(replacement);  // same name: takes the earlier one's place
  EXPECT_EQ(atlas.spriteCount(), 2u);
  std::vector<std::string> names;
  for (const auto& s : atlas.GetSprites()) names.push_back(s->name());
  EXPECT_EQ(names, (std::vector<std::string>{"icon-gold(Clone)", "icon-gem(Clone)"}));
  auto gem = atlas.GetSprite("icon-gem");
  ASSERT_NE(gem, nullptr);
  EXPECT_NE(gem, replacement);
  EXPECT_EQ(gem->rect(), replacement->rect());
  EXPECT_EQ(gem->texture(), tex);
  EXPECT_EQ(atlas.GetSprite("icon-none"), nullptr);
}

TEST(Sprites, NativeSizeThroughTheCanvasPixelsPerUnit) {
  ui::testing::UiScene scene;
  auto tex = Texture(64, 32);
  ui::Image* image = scene.ImageAt("icon", {10, 10, 5, 5});
  image->SetNativeSize();  // no sprite: nothing
  EXPECT_EQ(image->rectTransform()->sizeDelta(), (Vector2{5, 5}));
  image->SetSprite(Sprite::Create(tex, {0, 0, 40, 20}, {0.5f, 0.5f}, 200));
  image->SetNativeSize();
  EXPECT_EQ(image->rectTransform()->sizeDelta(),
            (Vector2{20, 10}));  // 200 pixels per unit, 100 per canvas unit
  scene.canvasObject->AddComponent<ui::CanvasScaler>()->SetReferencePixelsPerUnit(400);
  image->SetNativeSize();
  EXPECT_EQ(image->rectTransform()->sizeDelta(), (Vector2{80, 40}));

  auto* raw = scene.Element("raw", {0, 0, 1, 1})->AddComponent<ui::RawImage>();
  raw->SetTexture(tex);
  raw->SetUvRect({0, 0, 0.5f, 0.25f});
  raw->SetNativeSize();
  EXPECT_EQ(raw->rectTransform()->rect().size(), (Vector2{32, 8}));
}

TEST(TextMeasure, FixedAdvancesLinesAndRichTextTags) {
  struct Case {
    const char* text;
    bool rich;
    float width;
  };
  const Case cases[] = {
      {"abcd", true, 40},                      // half of 20 each
      {"ab\nabcdef", true, 60},                // the widest line
      {"<b>ab</b>", true, 20},                 // tags take no room
      {"<b>ab</b>", false, 90},                // without rich text they are text
      {"a<size=40>bb</size>c", true, 60},      // 10 + 2 * 20 + 10
      {"<unknown>", true, 90},                 // not a tag
      {"\xE4\xBD\xA0\xE5\xA5\xBD", true, 40},  // two wide characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FLOAT_EQ(ui::TextMetrics::PreferredWidth(c.text, 20, c.rich), c.width);
  }
  EXPECT_FLOAT_EQ(ui::TextMetrics::PreferredHeight("a\nb", 20, 1.5f), 60);
  ui::testing::UiScene scene;
  scene.canvas->SetScaleFactor(2);
  auto* text = scene.Element("label", {0, 0, 10, 10})->AddComponent<ui::Text>();
  text->SetFontSize(10);
  text->SetText("abc");
  EXPECT_FLOAT_EQ(text->preferredWidth(), 15);
  EXPECT_FLOAT_EQ(text->pixelsPerUnit(), 2);
}

}  // namespace
