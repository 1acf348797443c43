// RichText on the real engine, UI stand-in and glyph model, with assets on an
// AssetHolder and link clicks handled in real LuaJIT: placeholders and
// objects per tag kind, the attribute quirks, link areas and clicks, node
// bookkeeping, code-point positions and the warnings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "di/type_registry.h"
#include "engine/object_template.h"
#include "engine/register.h"
#include "engine/transform.h"
#include "engine/ui/event_data.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture2d.h"
#include "kit_fixture.h"
#include "script/object_holder.h"
#include "ui/rich_text.h"

namespace ZuFramework {
namespace {

using engine::Vector2;
using engine::Vector3;

// Replaces the base fixture's scene with one whose engine has a type registry, and prepares four
// assets: a 30 x 30 sprite and three templates. With font size 40 a narrow glyph is 20 wide and a
// wide one 40, which is where the expected widths and positions in the tests come from.
class RichTextTest : public UIKit::testing::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // An engine whose type registry knows the UI components, for the templates.
    engine::RegisterTypes(registry_);
    ui::RegisterTypes(registry_);
    engine::EngineOptions options;
    options.typeRegistry = &registry_;
    // The old scene goes before the new one is built. Assigning straight to the pointer would
    // construct the second scene while the first was still alive.
    scene.reset();
    scene = std::make_unique<ui::testing::UiScene>(1000, 2000, options);
    auto sprite = ui::Sprite::Create(std::make_shared<ui::Texture2D>(30, 30), {0, 0, 30, 30}, {0.5f, 0.5f});
    assets_ = {{"coin", ObjectRef(sprite)},
               {"gem", ObjectRef(Template("Gem", 50, 20, -1))},
               {"label", ObjectRef(Template("Label", 100, 40, 30))},
               {"bare", ObjectRef(Template("Bare", 100, 40, 0))}};
  }

  // A template of a rectangle; with a UI text of that font size when fontSize >= 0.
  std::shared_ptr<const engine::ObjectTemplate> Template(const std::string& name, float w, float h,
                                                         int fontSize) {
    // The template is captured from a live element, so the element is built first, recorded, and
    // then destroyed at once to leave the scene as it was. A font size of -1 gives no text
    // component at all ("Gem"), while 0 gives one whose size is 0 ("Bare").
    engine::GameObject* object = scene->Element(name, {0, 0, w, h});
    ui::RectTransform::Of(object)->SetPivot({0.5f, 0.5f});
    if (fontSize >= 0) object->AddComponent<ui::Text>()->SetFontSize(fontSize);
    auto tpl = engine::ObjectTemplate::FromObject(*object, registry_);
    engine::DestroyImmediate(object);
    return tpl;
  }

  // A 400 x 200 rich text at the screen's lower left, font size 40.
  RichText* NewRichText(bool withHolder = true, float width = 400) {
    engine::GameObject* object = scene->Element("Rich", {0, 0, width, 200});
    if (withHolder) {
      auto* holder = object->AddComponent<AssetHolder>();
      for (const auto& [key, ref] : assets_) {
        // Keys and objects are parallel lists: the key at a position names the object at the same
        // position, so both must grow together.
        holder->_keys.push_back(key);
        holder->_objects.push_back(ref);
      }
    }
    auto* rich = object->AddComponent<RichText>();
    rich->SetFontSize(40);
    return rich;
  }

  // The frame that lays the text out, then the one that places the objects.
  void Settle() {
    Tick();
    Tick();
  }

  std::vector<std::string> Warnings() const {
    std::vector<std::string> out;
    // Keeps the warnings and cuts off everything up to the tag: "[RichText]" is 10 characters and
    // a blank follows, hence 11. The capture spans the whole test, so warnings of earlier texts
    // stay in the list.
    for (const auto& line : capture->lines())
      if (line.level == ZuLogLevel::WARN) out.push_back(line.text.substr(line.text.find("[RichText]") + 11));
    return out;
  }

  // The centre of the box of code point p in the last mesh.
  static Vector2 Centre(const RichText& rich, int p) {
    // A code point owns four consecutive vertices, and the first and third are opposite corners,
    // so their mean is the centre. Code point 4, for example, uses vertices 16 and 18.
    const auto& v = rich.mesh().vertices;
    return {(v[4 * p].position.x + v[4 * p + 2].position.x) / 2,
            (v[4 * p].position.y + v[4 * p + 2].position.y) / 2};
  }

  di::TypeRegistry registry_;
  std::vector<std::pair<std::string, ObjectRef>> assets_;
};

// The placeholder's width is the sprite's width times the scale, plus the margin: 30 * 2 + 2.5 =
// 62.5. In "scale=2/>" the value has no blank after it, so the scale stays 1 and the width 30. An
// asset that isn't found counts as width 0, which leaves just the margin of 4.
TEST_F(RichTextTest, ImageTagsNeedABlankAfterTheirLastAttribute) {
  struct Case {
    const char* tag;
    const char* quad;
    float scale;
  } cases[] = {
      {"<image id=coin asset=coin scale=2 />", "<quad width=60 height=40 />", 2},
      {"<image id=coin asset=coin scale=2/>", "<quad width=30 height=40 />", 1},
      {"<image id=coin asset=coin scale=2 margin=2.5 />", "<quad width=62.5 height=40 />", 2},
      {"<image id=coin asset=nope scale=2 margin=4 />", "<quad width=4 height=40 />", 0},  // no such asset
  };
  for (const Case& c : cases) {
    RichText* rich = NewRichText();
    rich->SetText(std::string("Pay ") + c.tag + " now");
    EXPECT_EQ(rich->text(), std::string("Pay ") + c.quad + " now") << c.tag;
    EXPECT_EQ(rich->GetOriginalText(), std::string("Pay ") + c.tag + " now");
    engine::GameObject* coin = rich->GetGameObject("coin");
    if (c.scale == 0) {
      EXPECT_EQ(coin, nullptr) << c.tag;
    } else {
      ASSERT_NE(coin, nullptr) << c.tag;
      EXPECT_EQ(coin->name(), "coin");
      EXPECT_FALSE(coin->activeSelf());  // shown only once placed
      EXPECT_EQ(coin->transform()->localScale(), (Vector3{c.scale, c.scale, 1}));
      EXPECT_FALSE(coin->GetComponent<ui::Image>()->raycastTarget());
      // Placing needs the laid-out mesh, so the object's position can be checked only after both
      // frames.
      Settle();
      EXPECT_TRUE(coin->activeSelf()) << c.tag;
      // "Pay " takes code points 0 to 3, so the placeholder is code point 4 and its vertices are
      // 16 to 19.
      const Vector2 centre = Centre(*rich, 4);
      EXPECT_NEAR(coin->transform()->localPosition().x, centre.x, 1e-4) << c.tag;
      // The object sits below the centre of its box by a seventh of the font size, here 40 / 7 or
      // about 5.71.
      EXPECT_NEAR(coin->transform()->localPosition().y, centre.y - 40.0f / 7, 1e-4) << c.tag;
      // The placeholder's glyph takes no texture: blanked at every rebuild.
      for (int i = 16; i < 20; ++i) EXPECT_EQ(rich->mesh().vertices[i].uv0, (engine::Vector4{0, 0, 0, 0}));
    }
    engine::DestroyImmediate(rich->gameObject());
  }
}

// Text tags take their template's look but not its font size: "t" uses its own size attribute, 24,
// and "u" has none and falls back to the rich text's 40 instead of the template's 30. A prefab tag
// that names a sprite still makes a node, but no object.
TEST_F(RichTextTest, PrefabAndTextTagsInstantiateTheirTemplates) {
  RichText* rich = NewRichText();
  rich->SetText(
      "<prefab id=gem asset=gem /> <text id=t asset=label size=24 >Hi</text> "
      "<text id=u asset=label >Yo</text> <text id=b asset=bare >No</text> <prefab id=s asset=coin />");
  ASSERT_EQ(rich->nodes().size(), 5u);
  engine::GameObject* gem = rich->GetGameObject("gem");
  ASSERT_NE(gem, nullptr);
  EXPECT_EQ(ui::RectTransform::Of(gem)->anchorMin(), (Vector2{0.5f, 0.5f}));
  auto* t = rich->GetGameObject("t")->GetComponent<ui::Text>();
  EXPECT_EQ(t->text(), "Hi");
  EXPECT_EQ(t->fontSize(), 24);
  EXPECT_EQ(t->alignment(), ui::TextAnchor::MiddleCenter);
  EXPECT_EQ(rich->GetGameObject("u")->GetComponent<ui::Text>()->fontSize(), 40);
  auto* bare = rich->GetGameObject("b")->GetComponent<ui::Text>();
  EXPECT_EQ(bare->alignment(), ui::TextAnchor::UpperCenter);  // its template's size was 0
  EXPECT_EQ(rich->GetGameObject("s"), nullptr);               // a sprite is no template
  // Placeholders: the gem's rectangle, the texts' preferred widths; all as high as the rich text's size.
  EXPECT_EQ(rich->text(),
            "<quad width=50 height=40 /> <quad width=24 height=40 /> <quad width=40 height=40 /> "
            "<quad width=40 height=40 /> <quad width=0 height=40 />");
}

TEST_F(RichTextTest, LinksShowTheirTextAndClicksReachTheLuaHandler) {
  ASSERT_EQ(Run("calls = {} function onLink(id, inner, content) calls[#calls + 1] = id .. '|' .. inner .. "
                "'|' .. content end"),
            "");
  RichText* rich = NewRichText();
  // The script below reaches the component through this global, so it has to exist before the
  // handler is registered and the text set from Lua.
  Expose("rich", rich);
  ASSERT_EQ(Run("rich:RegHyperLinkHandler(onLink) rich.text = '<link id=buy content=shop >Buy now</link> x'"),
            "");
  EXPECT_EQ(rich->text(), "Buy now x");
  Settle();
  ASSERT_EQ(rich->nodes()[0].hyperLinkBoundRects.size(), 1u);
  // "Buy now" is seven glyphs of 20, so 140 wide. The first line is 40 high at the top of the 200
  // high element, so its lower edge is at 160.
  EXPECT_EQ(rich->nodes()[0].hyperLinkBoundRects[0], (engine::Rect{0, 160, 140, 40}));
  scene->Tap({10, 180});
  // This point is still on the 400 wide element, but past x = 140, so the handler's list must keep
  // a single entry.
  scene->Tap({390, 180});  // beside the link
  EXPECT_EQ(Eval("table.concat(calls, ';')"), "buy|Buy now|shop");

  // Without a blank before the closing bracket the content value runs on to the next blank, which
  // lies inside the link's text, and so becomes "shop>Buy".
  ASSERT_EQ(Run("rich.text = '<link id=buy content=shop>Buy now</link>'"), "");
  EXPECT_EQ(rich->nodes()[0].hyperLinkContent, "shop>Buy");
  EXPECT_EQ(Run("assert(rich:GetOriginalText() == '<link id=buy content=shop>Buy now</link>')"), "");
}

// "xxxxxx " fills seven of the ten places, so "bb" starts at 7 * 20 = 140 and "cc" wraps to the
// start of the next line, 40 lower. The blank at the break belongs to neither rectangle, which is
// why the first is 40 wide and not 60.
TEST_F(RichTextTest, AWrappedLinkHasOneRectanglePerLineWithHalfOpenEdges) {
  RichText* rich = NewRichText(true, 200);  // ten narrow glyphs a line
  int calls = 0;
  ASSERT_EQ(Run("count = 0 function onLink() count = count + 1 end"), "");
  Expose("rich", rich);
  ASSERT_EQ(Run("rich:RegHyperLinkHandler(onLink)"), "");
  rich->SetText("xxxxxx <link id=w content=c >bb cc</link>");
  Settle();
  const auto& rects = rich->nodes()[0].hyperLinkBoundRects;
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], (engine::Rect{140, 160, 40, 40}));
  EXPECT_EQ(rects[1], (engine::Rect{0, 120, 40, 40}));
  struct Case {
    Vector2 at;
    int calls;
  } cases[] = {
      {{150, 170}, 1}, {{10, 130}, 1},   // inside either line's area
      {{140, 160}, 1}, {{0, 120}, 1},    // left and bottom edges belong to it
      {{180, 170}, 0}, {{150, 200}, 0},  // right and top edges do not
      {{40, 130}, 0},
  };
  for (const Case& c : cases) {
    // The counter restarts for each point, so a hit in one case can't hide a miss in the next.
    ASSERT_EQ(Run("count = 0"), "");
    ui::PointerEventData data;
    data.position = c.at;
    // The click is passed straight to the component, so the exact edge positions reach the
    // rectangle test by themselves, without the scene's tap handling.
    rich->OnPointerClick(data);
    EXPECT_EQ(Eval("count"), std::to_string(c.calls)) << c.at.x << "," << c.at.y;
  }
}

// Both tags carry the id "c", and the lookup returns the object of the earlier node. Setting an
// equal text keeps the objects, so pointers taken before stay valid; a different text replaces the
// nodes and destroys their objects.
TEST_F(RichTextTest, NodesAreKeptByTextAndFoundByTheirFirstId) {
  RichText* rich = NewRichText();
  const std::string text = "<image id=c asset=coin /> and <image id=c asset=coin scale=2 />";
  rich->SetText(text);
  engine::GameObject* first = rich->GetGameObject("c");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, rich->nodes()[0].gameObject.Get());
  EXPECT_NE(first, rich->nodes()[1].gameObject.Get());
  EXPECT_EQ(rich->GetGameObject(""), nullptr);
  rich->SetText(text);  // the same text: nothing is recreated
  EXPECT_EQ(rich->GetGameObject("c"), first);

  engine::Handle<engine::GameObject> firstAlive(first);  // reads as missing once the object is gone
  rich->SetText("plain");
  EXPECT_TRUE(rich->nodes().empty());
  EXPECT_EQ(rich->text(), "plain");
  // The check waits for a frame after the text has changed. It goes through the handle because the
  // raw pointer may by then point to a destroyed object.
  Tick();
  EXPECT_FALSE(firstAlive) << "the old objects are destroyed";
}

TEST_F(RichTextTest, ReplacedAndDestroyedHandlersAreReleasedWithTheObjects) {
  ASSERT_EQ(Run("function first() end function second() end"), "");
  // Fetches a global Lua function as a reference. The value is popped after the reference is
  // taken, which keeps the Lua stack balanced.
  auto global = [&](const char* name) {
    state->PushGlobal(name);
    auto f = lua::Get<lua::LuaFunctionPtr>(state->L(), -1);
    lua_pop(state->L(), 1);
    return f;
  };
  lua::LuaFunctionPtr first = global("first"), second = global("second");
  RichText* rich = NewRichText();
  rich->RegHyperLinkHandler(first);
  // Registering a second handler releases the first at once; the second is held until the
  // component is destroyed.
  rich->RegHyperLinkHandler(second);
  EXPECT_TRUE(first->IsReleased());
  EXPECT_FALSE(second->IsReleased());
  rich->SetText("<image id=coin asset=coin />");
  engine::Handle<engine::GameObject> coin(rich->GetGameObject("coin"));
  engine::DestroyImmediate(rich->gameObject());
  Tick();
  EXPECT_TRUE(second->IsReleased());
  EXPECT_FALSE(coin);
}

TEST_F(RichTextTest, KoreanTextsPlaceTheirObjectsByCodePoint) {
  RichText* rich = NewRichText();
  rich->SetText(
      "\xEA\xB0\x80\xEB\x82\x98<image id=coin asset=coin />\xEB\x8B\xA4");  // two syllables, tag, one
  ASSERT_EQ(rich->nodes().size(), 1u);
  // The index counts code points, not bytes: the two syllables before the tag take six bytes in
  // UTF-8 but give index 2. A byte index would pick the wrong box in the mesh.
  EXPECT_EQ(rich->nodes()[0].index, 2);
  Settle();
  engine::GameObject* coin = rich->GetGameObject("coin");
  EXPECT_TRUE(coin->activeSelf());
  EXPECT_NEAR(coin->transform()->localPosition().x, 80 + 15,
              1e-4);  // two wide glyphs, then half the 30-wide box
  EXPECT_NEAR(rich->nodes()[0].position.x, Centre(*rich, 2).x, 1e-4);
}

// Without a holder no asset is found, so the image's width is 0, yet two texts in a row give a
// single warning. When tags overlap, the outer link wins: the image inside it becomes no node,
// stays in the shown text as written, and is named in a second warning.
TEST_F(RichTextTest, MissingHolderAndOverlappingTagsAreWarnedAbout) {
  RichText* rich = NewRichText(false);
  rich->SetText("<image id=a asset=coin margin=3 />");
  rich->SetText("<image id=b asset=coin />");
  EXPECT_EQ(rich->text(), "<quad width=0 height=40 />");
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Missing `AssetHolder` Component would result in insanity. "
                                                  "Ignore if you dont need AssetHolder."}));

  RichText* nested = NewRichText();
  nested->SetText("<link id=l content=c ><image id=in asset=coin /></link>!");
  ASSERT_EQ(nested->nodes().size(), 1u);
  EXPECT_EQ(nested->nodes()[0].type, RichTextType::HyperLink);
  EXPECT_EQ(nested->GetGameObject("in"), nullptr);
  EXPECT_EQ(nested->text(), "<image id=in asset=coin />!");
  ASSERT_EQ(Warnings().size(), 2u);
  EXPECT_NE(Warnings()[1].find("<image id=in asset=coin />"), std::string::npos) << Warnings()[1];
}

// Parse works on the text alone, with no component. A scale that can't be read stays 1 and an
// empty margin is 0, while signs and exponents are accepted: "+1.5" gives 1.5 and "2e1" gives 20.
TEST_F(RichTextTest, AttributesAreReadTheirOwnWay) {
  struct Case {
    const char* text;
    float scale, margin;
    const char* id;
  } cases[] = {
      {"<image scale=+1.5 margin=-2 id=x />", 1.5f, -2, "x"},
      {"<image scale=1,5 margin= id=x />", 1, 0, "x"},  // a comma is no decimal point; an empty value is none
      {"<image myid=y scale=abc />", 1, 0, "y"},        // the key is found inside a longer name
      {"<image id=\"q\" scale=2e1 />", 20, 0, "\"q\""},  // quotes are kept
  };
  for (const Case& c : cases) {
    auto nodes = RichText::Parse(c.text);
    ASSERT_EQ(nodes.size(), 1u) << c.text;
    EXPECT_FLOAT_EQ(nodes[0].scale, c.scale) << c.text;
    EXPECT_FLOAT_EQ(nodes[0].margin, c.margin) << c.text;
    EXPECT_EQ(nodes[0].id, c.id) << c.text;
  }
  EXPECT_TRUE(RichText::Parse("").empty());
  // The link that opens the text is the first node and the image that ends it the last. The match
  // length covers the whole tag: 12 characters to open, 1 of text and 7 to close make 20.
  auto sorted = RichText::Parse("<link id=a >x</link><text id=b >y</text><prefab id=c /><image id=d />");
  ASSERT_EQ(sorted.size(), 4u);
  EXPECT_EQ(sorted[0].type, RichTextType::HyperLink);
  EXPECT_EQ(sorted[3].type, RichTextType::Image);
  EXPECT_EQ(sorted[0].GetMatchLength(), 20);
}

}  // namespace
}  // namespace ZuFramework
