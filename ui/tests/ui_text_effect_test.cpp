// The text-effect presets over a settings document read by the real
// settings service: the hex conversion, the distance rule, TextEffect's
// presets, custom colours, grey mode, bookkeeping by exact type with the
// engine's deferred destruction, its warnings; and ExText and TextEffect
// driven from a real LuaJIT script.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/zu_context.h"
#include "engine/component_lookup.h"
#include "engine/lua/register.h"
#include "engine/register.h"
#include "engine/ui/lua/register.h"
#include "engine/ui/register.h"
#include "fixtures/settings_fixture.h"
#include "fixtures/ui_scene.h"
#include "lua/lua.h"
#include "ui/ex_text.h"
#include "ui/register.h"
#include "ui/text_effect.h"
#include "ui/utility_color.h"
#include "ui/zu_text_effect_setting.h"

namespace ZuFramework {
namespace {

using engine::Color;
using engine::Color32;
using engine::Vector2;

// The entries differ on purpose: Gold has a colour too many, Thin has one too few, the outline
// distance is filled in but disabled, and the last key matches no member. "Grey" appears in each
// colour table because grey mode looks it up by that name.
const char* kDocument = R"(
ZuTextEffectSetting:
  gradientStringDict:
    Gold: [FFD700FF, 8B4513FF, 000000FF]
    Grey: [DDDDDDFF, 888888FF]
    Thin: [FF0000FF]
  shadowStringDict: {Dark: "00000080", Grey: "44444480"}
  shadowDistance: {enabled: true, minDistance: [1, 1], maxDistance: [3, 3], fontSizeDistanceRatio: [-10, 10]}
  outlineStringDict: {Black: "000000FF", Grey: "666666FF"}
  outlineDistance: {enabled: false, minDistance: [0, 0], maxDistance: [5, 5], fontSizeDistanceRatio: [10, 10]}
  italicSlopeDict: {Slight: 0.25}
  keyOfNoMember: 7
)";

TEST(UtilityColor, HexTextBecomesRedGreenBlueAlpha) {
  // The text is read as one hexadecimal number whose lowest byte is alpha. Six digits therefore
  // fill from the right: 00FF80 is 0000FF80, blue 255 and alpha 128. Outer blanks and lower case
  // are accepted; a prefix, a sign, an inner blank or a ninth digit gives all zeros.
  struct Case {
    const char* text;
    Color32 color;
  } cases[] = {
      {"0000FF80", {0, 0, 255, 128}},   {"zz", {0, 0, 0, 0}},         {"  FF0000FF\t", {255, 0, 0, 255}},
      {"ff8000c0", {255, 128, 0, 192}}, {"00FF80", {0, 0, 255, 128}}, {"1FFFFFFFF", {0, 0, 0, 0}},
      {"0x00FF80", {0, 0, 0, 0}},       {"-1", {0, 0, 0, 0}},         {"", {0, 0, 0, 0}},
      {"FF 00", {0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UtilityColor::StringToColor32(c.text), c.color) << "'" << c.text << "'";
}

TEST(ZuTextEffectDistance, FontSizeOverRatioClampedPerAxisWithTheRatiosSign) {
  const ZuTextEffectDistance d{true, {1, 1}, {3, 3}, {-10, 10}};
  // The ratio's size divides and its sign is put back after clamping: 20 / 10 = 2 lies within 1 to
  // 3 and becomes (-2, 2). Below, 50 / 10 = 5 is cut to 3, and 5 / 10 = 0.5 is raised to 1.
  EXPECT_EQ(d.GetDistance(20), (Vector2{-2, 2}));
  EXPECT_EQ(d.GetDistance(50), (Vector2{-3, 3}));
  EXPECT_EQ(d.GetDistance(5), (Vector2{-1, 1}));
  const ZuTextEffectDistance zero{true, {1, 1}, {3, 4}, {0, -0.0f}};  // 0 and -0: the maximum, not negated
  EXPECT_EQ(zero.GetDistance(20), (Vector2{3, 4}));
  // Font size 0 over ratio 0 would be 0 / 0; the zero ratio still gives the maximum and no NaN.
  EXPECT_EQ(zero.GetDistance(0), (Vector2{3, 4}));
}

// Runs the effects against the document above: settings come from the real context, and components
// live in a scene that shares the same type registry.
class TextEffectTest : public testing::SettingsTextFixture {
 protected:
  void SetUp() override {
    SettingsTextFixture::SetUp();
    // The document and the registered types have to be in place before the context is built, and
    // the scene comes last because its components resolve their settings from that context.
    SetDocument(std::string(testing::kFrameworkSection) + kDocument);
    engine::RegisterTypes(Registry());
    ui::RegisterTypes(Registry());
    UIKit::RegisterTypes(Registry());
    BuildContext();
    scene_ = std::make_unique<ui::testing::UiScene>(1000, 2000,
                                                    engine::EngineOptions().WithTypeRegistry(&Registry()));
  }
  void TearDown() override {
    // Taken down in the opposite order: the scene and its components go first, while the context
    // they read from still exists.
    scene_.reset();
    ZuContext::ResetForTests();
    container_.reset();
    SettingsTextFixture::TearDown();
  }

  // A text of font size 20 with a TextEffect.
  TextEffect* NewEffect() {
    // The text is added before the effect, which would otherwise bring its own. Its font size of
    // 20 is the number behind the expected distances and slopes in the tests.
    auto* text = scene_->Element("Label", {0, 0, 200, 100})->AddComponent<ui::Text>();
    text->SetFontSize(20);
    text->SetText("ab");
    return text->gameObject()->AddComponent<TextEffect>();
  }
  // Finds components whose class is T itself, so a derived effect is not counted as its base. The
  // tests rely on this to count shadows and outlines apart on one object.
  template <class T>
  std::vector<T*> Exact(const TextEffect* e) {
    return engine::GetComponentsOfExactType<T>(*e->gameObject());
  }
  bool Logged(const std::string& text) {
    for (const auto& line : capture->texts())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<ui::testing::UiScene> scene_;
};

TEST_F(TextEffectTest, TheSectionIsReadAndItsColourTablesBuiltOnce) {
  auto setting = ZuContext::Resolve<ZuTextEffectSetting>();
  // Two resolves give the same object, so the colour tables derived from the text are shared and
  // not built again.
  EXPECT_EQ(setting, ZuContext::Resolve<ZuTextEffectSetting>());
  EXPECT_EQ(setting->gradientColorDict->at("Gold"),
            (std::vector<Color32>{{255, 215, 0, 255}, {139, 69, 19, 255}, {0, 0, 0, 255}}));
  EXPECT_EQ(setting->shadowColorDict->at("Dark"), (Color32{0, 0, 0, 128}));
  EXPECT_EQ(setting->outlineColorDict->at("Grey"), (Color32{102, 102, 102, 255}));
  EXPECT_FLOAT_EQ(setting->italicSlopeDict->at("Slight"), 0.25f);
  EXPECT_TRUE(setting->shadowDistance.enabled);
  EXPECT_EQ(setting->shadowDistance.fontSizeDistanceRatio, (Vector2{-10, 10}));
}

TEST_F(TextEffectTest, PresetsConfigureTheEffectsAndUnknownNamesRemoveThem) {
  TextEffect* e = NewEffect();
  e->SetGradientType("Gold");
  e->SetShadowType("Dark");
  e->SetOutlineType("Black");
  e->SetItalicType("Slight");
  ASSERT_EQ(Exact<ui::VertexGradient>(e).size(), 1u);
  ui::VertexGradient* g = Exact<ui::VertexGradient>(e)[0];
  EXPECT_EQ(g->color1(), (Color32{255, 215, 0, 255}.ToColor()));
  EXPECT_EQ(g->color2(), (Color32{139, 69, 19, 255}.ToColor()));  // the third colour is ignored
  EXPECT_EQ(g->gradientMode(), ui::VertexGradient::Mode::Local);
  ui::Shadow* s = Exact<ui::Shadow>(e).at(0);
  EXPECT_EQ(s->effectColor(), (Color32{0, 0, 0, 128}.ToColor()));
  EXPECT_EQ(s->effectDistance(), (Vector2{-2, 2}));  // font size 20 over (-10, 10)
  ui::Outline* o = Exact<ui::Outline>(e).at(0);
  // With the rule enabled, 20 / 10 would have given (2, 2), so (1, -1) shows that the disabled
  // entry is really skipped.
  EXPECT_EQ(o->effectDistance(), (Vector2{1, -1}));  // a disabled distance leaves the default
  // The slope is the preset times the font size: 0.25 * 20 = 5.
  EXPECT_FLOAT_EQ(Exact<Italic>(e).at(0)->slope, 0.25f * 20);
  EXPECT_EQ(e->shadowType(), "Dark");

  // An unknown name, an empty one and no name at all are treated alike: each removes its effect.
  // The unknown name is not stored either, so the getter reads empty afterwards.
  e->SetShadowType("Nope");
  e->SetGradientType("");
  e->SetItalicType(std::nullopt);
  EXPECT_FALSE(e->shadowType().has_value());
  EXPECT_FALSE(e->gradientType().has_value());
  // Removed components stay on the object until the frame ends, so the lists are checked only
  // after a tick.
  scene_->engine.Tick();
  EXPECT_TRUE(Exact<ui::Shadow>(e).empty());
  EXPECT_TRUE(Exact<ui::VertexGradient>(e).empty());
  EXPECT_TRUE(Exact<Italic>(e).empty());
  EXPECT_EQ(Exact<ui::Outline>(e).size(), 1u);  // untouched by the shadow's removal
  EXPECT_FALSE(Logged("Nope"));                 // an unknown name is no message
}

TEST_F(TextEffectTest, CustomColoursAreQuantisedAndNeedTheCustomName) {
  TextEffect* e = NewEffect();
  e->SetShadowType("Dark");
  // The colour is refused while a preset is active: the call logs the current name and the shadow
  // keeps the preset's colour.
  e->SetCustomShadowColor({0.5f, 0.5f, 0.5f, 0.5f});
  EXPECT_TRUE(Logged("Shadow type must be custom: Dark"));
  EXPECT_EQ(Exact<ui::Shadow>(e).at(0)->effectColor(), (Color32{0, 0, 0, 128}.ToColor()));  // unchanged

  e->SetShadowType("Custom");
  EXPECT_EQ(Exact<ui::Shadow>(e).at(0)->effectColor(), Color::black());  // the default custom colour
  // Each channel passes through a byte: 0.5 * 255 = 127.5 becomes 128, so the stored value is 128
  // / 255 and not exactly 0.5.
  e->SetCustomShadowColor({0.5f, 0.5f, 0.5f, 0.5f});
  EXPECT_EQ(Exact<ui::Shadow>(e).at(0)->effectColor(),
            (Color{128 / 255.f, 128 / 255.f, 128 / 255.f, 128 / 255.f}));

  // No outline type is set, so the name in the message is empty, and the refused call must not add
  // an outline.
  e->SetCustomOutlineColor({1, 0, 0, 1});
  EXPECT_TRUE(Logged("Outline type must be custom: "));
  EXPECT_TRUE(Exact<ui::Outline>(e).empty());
  e->SetCustomGradientColor({1, 0, 0, 1}, {0, 1, 0, 1});
  EXPECT_TRUE(Logged("Gradient type must be custom: "));
  e->SetGradientType("Custom");
  // The name has to be set first: the same colours given before "Custom" were refused, so they are
  // given again here.
  e->SetCustomGradientColor({1, 0, 0, 1}, {0, 1, 0, 1});
  EXPECT_EQ(Exact<ui::VertexGradient>(e).at(0)->color2(), Color::green());
}

TEST_F(TextEffectTest, GreyModeShowsTheGreyPresetsAndSwitchesBack) {
  TextEffect* e = NewEffect();
  e->SetGradientType("Custom");
  e->SetCustomGradientColor({1, 0, 0, 1}, {0, 0, 1, 1});
  e->SetShadowType("Dark");
  e->SetItalicType("Slight");
  // Grey mode replaces colours only where an effect is in use. The gradient and the shadow turn
  // grey, while the outline has no name and so stays absent.
  e->SetGreyEffect(true);
  ui::VertexGradient* g = Exact<ui::VertexGradient>(e).at(0);
  EXPECT_EQ(g->color1(), (Color32{0xDD, 0xDD, 0xDD, 255}.ToColor()));  // "Custom" shows "Grey" too
  EXPECT_EQ(Exact<ui::Shadow>(e).at(0)->effectColor(), (Color32{0x44, 0x44, 0x44, 128}.ToColor()));
  EXPECT_FLOAT_EQ(Exact<Italic>(e).at(0)->slope, 5);  // grey never changes the italic
  EXPECT_TRUE(Exact<ui::Outline>(e).empty());

  // The colour is changed by hand as a probe: if the repeated call applied the presets again,
  // green would turn back to grey.
  g->SetColor1(Color::green());
  e->SetGreyEffect(true);  // the same mode again applies nothing
  EXPECT_EQ(g->color1(), Color::green());
  // Leaving grey mode applies the stored names and custom colours again, so the first custom
  // colour, red, replaces the green set by hand.
  e->SetGreyEffect(false);
  EXPECT_EQ(g->color1(), Color::red());
  EXPECT_EQ(Exact<ui::Shadow>(e).at(0)->effectColor(), (Color32{0, 0, 0, 128}.ToColor()));
  EXPECT_EQ(e->gradientType(), "Custom");
}

TEST_F(TextEffectTest, BookkeepingCountsExactTypesAndDeferredDestruction) {
  TextEffect* e = NewEffect();
  engine::GameObject* o = e->gameObject();
  // The object starts with two outlines and a separate shadow. Setting an outline type keeps the
  // first outline, drops the extra one and leaves the shadow alone.
  ui::Outline* first = o->AddComponent<ui::Outline>();
  o->AddComponent<ui::Outline>();
  ui::Shadow* shadow = o->AddComponent<ui::Shadow>();
  e->SetOutlineType("Black");
  scene_->engine.Tick();
  EXPECT_EQ(Exact<ui::Outline>(e), std::vector<ui::Outline*>{first});
  e->SetOutlineType("");
  scene_->engine.Tick();
  EXPECT_TRUE(Exact<ui::Outline>(e).empty());
  // Clearing the outline must not take the shadow with it, even though the effect did not add that
  // shadow itself.
  EXPECT_EQ(Exact<ui::Shadow>(e), std::vector<ui::Shadow*>{shadow});

  // Removed and applied again in one frame: a live effect remains after it.
  e->SetShadowType("Dark");
  // The old shadow is now marked for destruction but still on the object. The next call has to add
  // a new one, because reusing the old one would leave no shadow after the frame.
  e->SetShadowType("");
  e->SetShadowType("Dark");
  scene_->engine.Tick();
  ASSERT_EQ(Exact<ui::Shadow>(e).size(), 1u);
  EXPECT_NE(Exact<ui::Shadow>(e)[0], shadow);
  e->SetItalicType("Slight");
  e->SetItalicType("");
  // Applying works from the stored names, not from the components still present, so the italic
  // awaiting destruction is not revived.
  e->ApplyEffect();  // the stored name was cleared: nothing comes back
  scene_->engine.Tick();
  EXPECT_TRUE(Exact<Italic>(e).empty());
}

TEST_F(TextEffectTest, MisconfigurationsAreWarnedAndRemoveTheEffect) {
  TextEffect* e = NewEffect();
  e->SetGradientType("Thin");  // one colour only
  EXPECT_TRUE(Logged("fewer than two colours"));
  // No tick is needed here: with one colour the gradient is never added in the first place.
  EXPECT_TRUE(Exact<ui::VertexGradient>(e).empty());

  ui::Text* text = e->GetComponent<ui::Text>();
  // The text is destroyed at once, so the next call already finds it missing. It has to warn and
  // return without touching it.
  engine::DestroyImmediate(text);
  e->ApplyEffect();
  EXPECT_TRUE(Logged("[TextEffect] The TextEffect component is not awake. "));
  EXPECT_TRUE(Logged("[Zu]"));
}

TEST_F(TextEffectTest, AddingItAddsATextUnlessAnExTextIsThere) {
  engine::GameObject* bare = scene_->Element("Bare", {0, 0, 10, 10});
  bare->AddComponent<TextEffect>();
  EXPECT_NE(bare->GetComponent<ui::Text>(), nullptr);
  engine::GameObject* ex = scene_->Element("Ex", {0, 0, 10, 10});
  ex->AddComponent<ExText>();
  ex->AddComponent<TextEffect>();
  // An ExText is found as a Text too, so a count of one means that no second text was added beside
  // it.
  EXPECT_EQ(ex->GetComponents<ui::Text>().size(), 1u);
}

// A script sets preset names and ExText fields, then the text; the next
// frame's mesh shows them. Fields alone wait for the next rebuild.
TEST_F(TextEffectTest, ScriptsDriveExTextAndTextEffect) {
  auto source = std::make_shared<lua::FileSource>();
  source->AddSearchPath(ZU_LUA_SCRIPTS_DIR);
  // The source is set and the three APIs are registered before the state starts, so scripts find
  // their files and types from the first line.
  lua::FileSource::SetCurrent(source);
  lua::LuaState state;
  engine::RegisterLuaApi(state);
  ui::RegisterLuaApi(state);
  UIKit::RegisterLuaApi(state);
  state.Start();
  // ExText goes on first, so the effect uses it and adds no plain text of its own.
  auto* ex = scene_->Element("Label", {0, 0, 200, 100})->AddComponent<ExText>();
  ex->gameObject()->AddComponent<TextEffect>();
  scene_->engine.Tick();
  // The asserts turn a wrong value into a Lua error. Two glyphs at font size 20 measure 20, so
  // each is 10 wide, and the effect's unset gradient name reads as nil.
  state.DoString(R"(
    local go = Engine.GameObject.Find("Label")
    local ex = go:GetComponent("ExText")
    local effect = go:GetComponent("TextEffect")
    effect:SetOutlineType("Black")
    effect:SetItalicType("Slight")
    assert(effect.outlineType == "Black" and effect.gradientType == nil)
    ex.shadowEnable = true
    ex.outlineEnable = true
    ex.outlineStrength = 2
    ex.fontSize = 20
    ex.text = "ab"
    assert(ex.preferredWidth == 20 and not ex.isGray)
    local c = ZuFramework.Utility.StringToColor32("0000FF80")
    assert(c.r == 0 and c.g == 0 and c.b == 255 and c.a == 128)
  )");
  scene_->engine.Tick();
  // Two glyphs, each as shadow + 2 outline copies + text (ExText): 8 quads;
  // the engine outline's four copies and the original, as triangle streams.
  EXPECT_EQ(ex->mesh().vertices.size(), 8u * 6 * 5);
  const int rebuilds = ex->meshRebuildCount();
  // Only a field changes here, so the rebuild count must stay the same after the tick and the old
  // mesh remains.
  state.DoString(R"(Engine.GameObject.Find("Label"):GetComponent("ExText").shadowEnable = false)");
  scene_->engine.Tick();
  EXPECT_EQ(ex->meshRebuildCount(), rebuilds);
  state.DoString(R"(
    local ex = Engine.GameObject.Find("Label"):GetComponent("ExText")
    ex.text = "abc"
    ex.isGray = true
  )");
  scene_->engine.Tick();
  // The new text causes the rebuild, which also picks up the shadow switched off earlier and the
  // grey flag set after the text. 3 glyphs * 1 quad * 6 vertices * 5 copies = 90.
  EXPECT_EQ(ex->mesh().vertices.size(), 3u * 6 * 5);  // grey: no ExText outline; no shadow
  state.Dispose();
  // The current source is static, so it is cleared for later tests, and only once the state that
  // used it is disposed.
  lua::FileSource::SetCurrent(nullptr);
}

}  // namespace
}  // namespace ZuFramework
