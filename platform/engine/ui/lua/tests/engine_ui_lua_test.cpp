// The UI classes through the real binding and LuaJIT: controls found by type
// name and hooked by the scripts, presses driven through the input source;
// actions added and taken off by identity; rectangles, the scroll view's
// normalized position and sprites from a script.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "di/type_registry.h"
#include "engine/camera.h"
#include "engine/lua/register.h"
#include "engine/register.h"
#include "engine/ui/controls.h"
#include "engine/ui/lua/register.h"
#include "engine/ui/register.h"
#include "engine/ui/scroll_rect.h"
#include "fixtures/lua_chunk.h"
#include "fixtures/ui_scene.h"
#include "lua/lua.h"

namespace {

using engine::GameObject;

// Registers the engine and UI types in its constructor, so the registry is already filled when the
// fixture passes its address to the engine options.
struct Registry : di::TypeRegistry {
  Registry() {
    engine::RegisterTypes(*this);
    ui::RegisterTypes(*this);
  }
};

class UiLua : public testing::Test {
 protected:
  UiLua() {
    // The engine classes go first because the UI classes name engine::Component as their base, and
    // the state starts once both sets are registered.
    engine::RegisterLuaApi(state_);
    ui::RegisterLuaApi(state_);
    state_.Start();
  }
  // The destructor body runs before any member is destroyed, so the Lua state is disposed of while
  // the scene and the registry still exist.
  ~UiLua() override { state_.Dispose(); }

  // The tests take an empty string as success and compare against it, so any other text shows up
  // in the failure message.
  std::string Run(const std::string& chunk) { return fixtures::RunChunk(state_, chunk); }

  fixtures::BindingScripts scripts_;
  // Must stay above scene_, whose initializer takes its address; members are built in this order
  // and destroyed in reverse.
  Registry registry_;
  ui::testing::UiScene scene_{1000, 2000, engine::EngineOptions().WithTypeRegistry(&registry_)};
  lua::LuaState state_;
};

TEST_F(UiLua, ScriptHooksAButtonFoundByTypeNameAndPressesReachIt) {
  // The image covers x 100 to 300 and y 100 to 180, so the taps at (150, 120) land inside it.
  scene_.ImageAt("Ok", {100, 100, 200, 80})->gameObject()->AddComponent<ui::Button>();
  // clicks and first are globals so that the later chunks can reach them; button is local and is
  // looked up again.
  ASSERT_EQ(Run(R"(
    clicks = {}
    local button = Engine.GameObject.Find("Ok"):GetComponent("Button")
    first = button.onClick:AddListener(function() clicks[#clicks + 1] = "first" end)
    button.onClick:AddListener(function() clicks[#clicks + 1] = "second" end)
    assert(button.onClick == button.onClick and button.onClick:GetListenerCount() == 2)
  )"),
            "");
  // One tap must run both listeners, in the order they were added.
  scene_.Tap({150, 120});
  // Finds the same button by its full type name, takes off the first listener through the action
  // kept from AddListener, and switches the button off.
  ASSERT_EQ(Run(R"(
    assert(#clicks == 2 and clicks[1] == "first" and clicks[2] == "second")
    local button = Engine.GameObject.Find("Ok"):GetComponent("Engine.UI.Button")
    button.onClick:RemoveListener(first)
    button.interactable = false
    assert(not button:IsInteractable())
  )"),
            "");
  // The button is not interactable now, so the count must stay at 2.
  scene_.Tap({150, 120});
  EXPECT_EQ(Run("assert(#clicks == 2)"), "");
  EXPECT_EQ(Run("Engine.GameObject.Find('Ok'):GetComponent('Button').interactable = true"), "");
  // With the button on again one listener is left, so this tap adds a single entry, number 3.
  scene_.Tap({150, 120});
  EXPECT_EQ(Run("assert(#clicks == 3 and clicks[3] == 'second')"), "");
}

TEST_F(UiLua, RectanglesScrollPositionsAndSpritesFromAScript) {
  // The content is 400 high in a view of 100, which leaves 300 to scroll.
  GameObject* view = scene_.Element("View", {100, 100, 200, 100});
  auto* scroll = view->AddComponent<ui::ScrollRect>();
  GameObject* content = scene_.Element("Content", {0, 0, 200, 400}, view);
  scroll->SetContent(ui::RectTransform::Of(content));
  scene_.ImageAt("Icon", {0, 0, 10, 10});
  GameObject::Create("Camera")->AddComponent<engine::Camera>();
  // Moving the anchored x from 100 to 120 must move the first world corner with it. The value 0/0
  // is NaN, which the scroll view must refuse with an error, and the 40 by 20 sprite must give the
  // image a width of 40.
  ASSERT_EQ(Run(R"(
    local view = Engine.GameObject.Find("View")
    local rt = view:GetComponent("RectTransform")
    local corners = rt:GetWorldCorners()
    assert(#corners == 4 and corners[1].x == 100 and corners[3].y == 200)
    assert(rt.rect.width == 200 and rt.sizeDelta.y == 100)
    rt.anchoredPosition = Vector2(120, 100)
    assert(rt:GetWorldCorners()[1].x == 120)

    local scroll = view:GetComponent("ScrollRect")
    told = 0
    scroll.onValueChanged:AddListener(function(p) told = told + 1; last = p end)
    scroll.verticalNormalizedPosition = 1
    assert(told == 1 and math.abs(last.y - 1) < 1e-5)
    local ok, err = pcall(function() scroll.verticalNormalizedPosition = 0/0 end)
    assert(not ok and err:find("not a number"))

    local tex = Engine.UI.Texture2D.New(64, 32)
    local sprite = Engine.UI.Sprite.Create(tex, Rect(0, 0, 40, 20), Vector2(0.5, 0.5))
    local image = Engine.GameObject.Find("Icon"):GetComponent("Image")
    image.sprite = sprite
    assert(rawequal(image.sprite, sprite) and image.sprite.texture == tex)
    image:SetNativeSize()
    assert(image.rectTransform.sizeDelta.x == 40)
    image.sprite = nil
    assert(image.sprite == nil)

    -- Without a camera a world point reads as an overlay canvas sees it; with
    -- one it is projected through that camera.
    local U = Engine.UI.RectTransformUtility
    local flat = U.WorldToScreenPoint(nil, Vector3(1, 2, 10))
    assert(flat.x == 1 and flat.y == 2)
    local cam = Engine.GameObject.Find("Camera"):GetComponent("Camera")
    local seen, direct = U.WorldToScreenPoint(cam, Vector3(1, 2, 10)), cam:WorldToScreenPoint(Vector3(1, 2, 10))
    assert(seen.x == direct.x and seen.y == direct.y and seen.x ~= 1, seen.x)
  )"),
            "");
}

TEST_F(UiLua, EventsAcceptOnlyActionsAndFunctions) {
  // 0.5 arrives through the slider and 0.25 through invoking the action directly. After the
  // removal a new slider value must add nothing, and 42 must be refused as a listener.
  ASSERT_EQ(Run(R"(
    local slider = Engine.GameObject.New("S"):AddComponent("Slider")
    local seen = {}
    local action = slider.onValueChanged:AddListener(function(v) seen[#seen + 1] = v end)
    slider.value = 0.5
    action:Invoke(0.25)
    assert(#seen == 2 and seen[1] == 0.5 and seen[2] == 0.25)
    slider.onValueChanged:RemoveListener(action)
    slider.value = 1
    assert(#seen == 2)
    assert(not pcall(function() slider.onValueChanged:AddListener(42) end))
  )"),
            "");
}

}  // namespace
