// Graphics, textures, sprites, atlases and fonts for the scripts.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/lua/lua_api_parts.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/shadow.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/texture2d.h"
#include "engine/ui/vertex_gradient.h"
#include "lua/class_builder.h"

namespace ui::lua_api {

namespace {

// Assets are not components attached to an object. Texture2D.New and Font.New return a shared_ptr,
// so a script gets a share in the ownership and the asset lives at least as long as that share.
void RegisterAssets(lua::LuaState& state) {
  // Scripts work in Color for both reading and writing; the conversions from and to the stored
  // pixel form happen here. A script chooses width and height in New and can only read them
  // afterwards.
  lua::ClassBuilder<Texture2D>(state, "Engine.UI.Texture2D")
      .StaticMethod("New", [](int w, int h) { return std::make_shared<Texture2D>(w, h); })
      .Property(
          "name", [](const Texture2D& t) { return t.name(); },
          [](Texture2D& t, std::string n) { t.SetName(n); })
      .Property("width", [](const Texture2D& t) { return t.width(); })
      .Property("height", [](const Texture2D& t) { return t.height(); })
      .Method("GetPixel", [](const Texture2D& t, int x, int y) { return t.GetPixel(x, y).ToColor(); })
      .Method("SetPixel",
              [](Texture2D& t, int x, int y, engine::Color c) { t.SetPixel(x, y, c.ToColor32()); })
      .ToString([](const Texture2D& t) { return "Texture2D " + t.name(); });

  // The one default belongs to the last argument, so Create(texture, rect, pivot) uses
  // Sprite::kDefaultPixelsPerUnit. Apart from the name, the properties have no setter, so another
  // rect or pivot takes a new sprite.
  lua::ClassBuilder<Sprite>(state, "Engine.UI.Sprite")
      .StaticMethod(
          "Create",
          [](std::shared_ptr<Texture2D> texture, engine::Rect rect, engine::Vector2 pivot,
             float pixelsPerUnit) { return Sprite::Create(std::move(texture), rect, pivot, pixelsPerUnit); },
          lua::Defaults(Sprite::kDefaultPixelsPerUnit))
      .Property(
          "name", [](const Sprite& s) { return s.name(); }, [](Sprite& s, std::string n) { s.SetName(n); })
      .Property("texture", &Sprite::texture)
      .Property("rect", &Sprite::rect)
      .Property("pivot", &Sprite::pivot)
      .Property("pixelsPerUnit", &Sprite::pixelsPerUnit)
      .ToString([](const Sprite& s) { return "Sprite " + s.name(); });

  // No static method makes an atlas here, unlike the other assets, so this class only serves one
  // that a script has been given. GetSprite looks up a single sprite by name.
  lua::ClassBuilder<SpriteAtlas>(state, "Engine.UI.SpriteAtlas")
      .Property("name", [](const SpriteAtlas& a) { return a.name(); })
      .Property("spriteCount", [](const SpriteAtlas& a) { return static_cast<double>(a.spriteCount()); })
      .Method("GetSprite", [](const SpriteAtlas& a, std::string name) { return a.GetSprite(name); })
      .Method("GetSprites", &SpriteAtlas::GetSprites);

  // The metrics go out one number at a time through lambdas, since they are fields of what
  // metrics() returns and not members of the font.
  lua::ClassBuilder<Font>(state, "Engine.UI.Font")
      .StaticMethod("New", [](std::string name) { return std::make_shared<Font>(std::move(name)); })
      .StaticMethod("GetDefault", [] { return Font::GetDefault(); })
      .Property("name", [](const Font& f) { return f.name(); })
      .Property("narrowAdvance", [](const Font& f) { return f.metrics().narrowAdvance; })
      .Property("wideAdvance", [](const Font& f) { return f.metrics().wideAdvance; })
      .Property("lineHeight", [](const Font& f) { return f.metrics().lineHeight; })
      .Property("ascent", [](const Font& f) { return f.metrics().ascent; });
}

// Bases are registered ahead of the classes that name them: Graphic, then MaskableGraphic, then
// Image, RawImage and Text. Shared properties such as color and raycastTarget are therefore listed
// once, on Graphic.
void RegisterGraphicClasses(lua::LuaState& state) {
  lua::ClassBuilder<Graphic>(state, "Engine.UI.Graphic")
      .Base<engine::Component>()
      .Property("color", &Graphic::color, &Graphic::SetColor)
      .Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget)
      .Property("rectTransform", &Graphic::rectTransform)
      .Property("canvas", &Graphic::canvas)
      .Property("depth", &Graphic::depth)
      .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
      .Property("meshVertexCount",
                [](const Graphic& g) { return static_cast<int>(g.mesh().vertices.size()); });
  lua::ClassBuilder<MaskableGraphic>(state, "Engine.UI.MaskableGraphic")
      .Base<Graphic>()
      .Property("maskable", &MaskableGraphic::maskable, &MaskableGraphic::SetMaskable);

  lua::ClassBuilder<Image>(state, "Engine.UI.Image")
      .Base<MaskableGraphic>()
      .Property("sprite", &Image::sprite, &Image::SetSprite)
      .Property(
          "type", [](const Image& i) { return static_cast<int>(i.type()); },
          [](Image& i, int t) {
            // Checked before the cast, because static_cast would turn an out-of-range int into the
            // enum without complaint: 3 passes, while -1 and 4 throw and leave the image
            // unchanged.
            if (t < 0 || t > 3) throw std::invalid_argument("Image.type: 0 .. 3");
            i.SetType(static_cast<Image::Type>(t));
          })
      .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
      .Property("preserveAspect", &Image::preserveAspect, &Image::SetPreserveAspect)
      .Method("SetNativeSize", &Image::SetNativeSize);

  lua::ClassBuilder<RawImage>(state, "Engine.UI.RawImage")
      .Base<MaskableGraphic>()
      .Property("texture", &RawImage::texture, &RawImage::SetTexture)
      .Property("uvRect", &RawImage::uvRect, &RawImage::SetUvRect)
      .Method("SetNativeSize", &RawImage::SetNativeSize);

  // Enum settings cross to the scripts as plain ints, each with its own range check in the setter.
  // preferredWidth and preferredHeight are the same values that LayoutRebuilder::GetPreferredSize
  // falls back on when no layout element or group answers for the text.
  lua::ClassBuilder<Text>(state, "Engine.UI.Text")
      .Base<MaskableGraphic>()
      .Property(
          "text", [](const Text& t) { return t.text(); },
          [](Text& t, std::string s) { t.SetText(std::move(s)); })
      .Property("font", &Text::font, &Text::SetFont)
      .Property("fontSize", &Text::fontSize, &Text::SetFontSize)
      .Property(
          "fontStyle", [](const Text& t) { return static_cast<int>(t.fontStyle()); },
          [](Text& t, int s) {
            if (s < 0 || s > 3) throw std::invalid_argument("Text.fontStyle: 0 .. 3");
            t.SetFontStyle(static_cast<FontStyle>(s));
          })
      .Property(
          "alignment", [](const Text& t) { return static_cast<int>(t.alignment()); },
          [](Text& t, int a) {
            // Nine places, three columns by three rows. The layout pass splits the same enum as
            // value % 3 and value / 3, so 8 is the last that fits: 9 would give a fourth row.
            if (a < 0 || a > 8) throw std::invalid_argument("Text.alignment: 0 .. 8");
            t.SetAlignment(static_cast<TextAnchor>(a));
          })
      .Property("lineSpacing", &Text::lineSpacing, &Text::SetLineSpacing)
      .Property("supportRichText", &Text::supportRichText, &Text::SetSupportRichText)
      .Property(
          "horizontalOverflow", [](const Text& t) { return static_cast<int>(t.horizontalOverflow()); },
          [](Text& t, int m) {
            if (m < 0 || m > 1) throw std::invalid_argument("Text.horizontalOverflow: 0 .. 1");
            t.SetHorizontalOverflow(static_cast<HorizontalWrapMode>(m));
          })
      .Property("preferredWidth", &Text::preferredWidth)
      .Property("preferredHeight", &Text::preferredHeight)
      .Property("pixelsPerUnit", &Text::pixelsPerUnit);
}

// The chain runs BaseMeshEffect, Shadow, Outline, each registered before the class built on it.
// VertexGradient branches off at the base, so it has no effectColor or effectDistance.
void RegisterMeshEffects(lua::LuaState& state) {
  lua::ClassBuilder<BaseMeshEffect>(state, "Engine.UI.BaseMeshEffect")
      .Base<engine::Component>()
      .Property("graphic", &BaseMeshEffect::graphic)
      .Method("IsActive", &BaseMeshEffect::IsActive);
  lua::ClassBuilder<Shadow>(state, "Engine.UI.Shadow")
      .Base<BaseMeshEffect>()
      .Property("effectColor", &Shadow::effectColor, &Shadow::SetEffectColor)
      .Property("effectDistance", &Shadow::effectDistance, &Shadow::SetEffectDistance)
      .Property("useGraphicAlpha", &Shadow::useGraphicAlpha, &Shadow::SetUseGraphicAlpha);
  // Adds nothing of its own: a script sets an outline's colour and distance through the properties
  // of Shadow.
  lua::ClassBuilder<Outline>(state, "Engine.UI.Outline").Base<Shadow>();
  using G = VertexGradient;
  lua::ClassBuilder<G>(state, "Engine.UI.VertexGradient")
      .Base<BaseMeshEffect>()
      .Property(
          "gradientMode", [](const G& g) { return static_cast<int>(g.gradientMode()); },
          [](G& g, int m) {
            // Mode and direction are numbers to a script; 0 and 1 are accepted, and anything else,
            // such as 2, throws before the gradient is touched.
            if (m < 0 || m > 1) throw std::invalid_argument("VertexGradient.gradientMode: 0 .. 1");
            g.SetGradientMode(static_cast<G::Mode>(m));
          })
      .Property(
          "gradientDirection", [](const G& g) { return static_cast<int>(g.gradientDirection()); },
          [](G& g, int d) {
            if (d < 0 || d > 1) throw std::invalid_argument("VertexGradient.gradientDirection: 0 .. 1");
            g.SetGradientDirection(static_cast<G::Direction>(d));
          })
      .Property("color1", &G::color1, &G::SetColor1)
      .Property("color2", &G::color2, &G::SetColor2);
}

}  // namespace

// Assets come first, since the graphics' sprite, texture and font properties take and return them.
void RegisterGraphics(lua::LuaState& state) {
  RegisterAssets(state);
  RegisterGraphicClasses(state);
  RegisterMeshEffects(state);
}

}  // namespace ui::lua_api
