// ButtonGroup with its text effect (the framework's settings read, as the
// text effect needs them) and real Lua: the information line before it
// wakes, and grey and back: material, interactable, text effect and icon.
#include "ui/button_group.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/zu_context.h"
#include "engine/lua/register.h"
#include "engine/register.h"
#include "engine/ui/lua/register.h"
#include "engine/ui/register.h"
#include "fixtures/settings_fixture.h"
#include "fixtures/ui_scene.h"
#include "lua/lua.h"
#include "lua/lua_exception.h"
#include "lua/lua_state.h"
#include "lua/stack.h"
#include "ui/register.h"
#include "ui/text_effect.h"

namespace ZuFramework::UIKit {
namespace {

using engine::GameObject;

// Appended to the fixture's framework section, so that both form one settings document.
const char* kDocument = R"(
ZuTextEffectSetting:
  gradientStringDict:
    Gold: [FFD700FF, 8B4513FF]
    Grey: [DDDDDDFF, 888888FF]
)";

class ButtonGroupTest : public ZuFramework::testing::SettingsTextFixture {
 protected:
  // The document and all types are in place before the context is built from them. The scene's
  // engine gets the same registry, so the engine and the context agree on the component types.
  void SetUp() override {
    SettingsTextFixture::SetUp();
    SetDocument(std::string(ZuFramework::testing::kFrameworkSection) + kDocument);
    engine::RegisterTypes(Registry());
    ui::RegisterTypes(Registry());
    UIKit::RegisterTypes(Registry());
    BuildContext();
    scene = std::make_unique<ui::testing::UiScene>(1000, 2000,
                                                   engine::EngineOptions().WithTypeRegistry(&Registry()));
    state = std::make_unique<lua::LuaState>();
    engine::RegisterLuaApi(*state);
    ui::RegisterLuaApi(*state);
    RegisterLuaApi(*state);
  }
  // The grey material is static and would otherwise outlast the test. The Lua state goes before
  // the scene because its values refer to scene objects, and the context goes after both.
  void TearDown() override {
    ButtonGroup::SetGreyMaterial(nullptr);
    state->Dispose();
    state.reset();
    scene.reset();
    ZuContext::ResetForTests();
    container_.reset();
    SettingsTextFixture::TearDown();
  }
  // Returns the Lua error message, so a chunk that ran to its end gives "".
  std::string Run(const std::string& chunk) {
    try {
      state->DoString(chunk);
      return "";
    } catch (const lua::LuaException& e) {
      return e.message();
    }
  }
  template <class T>
  void Expose(const std::string& name, T* object) {
    lua::Push(state->L(), object);
    state->SetGlobalFromTop(name);
  }
  // The text may stand anywhere in a line, since a log line can carry more than the message.
  bool Logged(const std::string& text) {
    for (const auto& line : capture->texts())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<ui::testing::UiScene> scene;
  std::unique_ptr<lua::LuaState> state;
};

TEST_F(ButtonGroupTest, GreyAndBackChangeMaterialInteractableTextEffectAndIcon) {
  auto grey = engine::Material::Create("Grey");
  GameObject* go = scene->Element("Button", {0, 0, 200, 80});
  // An inactive object keeps the group from waking when it is added. This leaves time to set its
  // fields, as a template would, and to test the call before it is awake.
  go->SetActive(false);
  auto* group = go->AddComponent<ButtonGroup>();
  auto* button = go->GetComponent<ui::Button>();
  ASSERT_NE(button, nullptr);  // required: added with it
  auto* face = go->AddComponent<ui::Image>();
  button->SetTargetGraphic(face);
  auto* label = scene->Element("Label", {0, 0, 200, 80}, go)->AddComponent<ui::Text>();
  auto* effect = label->gameObject()->AddComponent<TextEffect>();
  auto* icon = scene->ImageAt("Icon", {0, 0, 20, 20}, go);
  group->_text = label;
  group->_icon = icon;

  group->SetGreyStatus(true);  // not awake yet: nothing changes
  EXPECT_TRUE(Logged("The ButtonGroup component is not awake."));
  EXPECT_TRUE(button->interactable());
  EXPECT_FALSE(effect->isGrey());

  go->SetActive(true);
  Expose("group", group);
  lua::Push(state->L(), grey);
  state->SetGlobalFromTop("grey");
  // The test sets only the text and the icon; the button and the text effect must have been found
  // by the group itself once it is awake.
  ASSERT_EQ(Run(R"(
    assert(group.button ~= nil and group.textEffect ~= nil and group.icon ~= nil and group.text ~= nil)
    ZuFramework.ButtonGroup.SetGreyMaterial(grey)
  )"),
            "");
  struct Step {
    const char* call;
    bool grey;
    engine::Material* material;
  };
  // The steps run in order on the same group, so the second one shows that the first is undone:
  // the button becomes interactable, the effect is no longer grey and both graphics return to the
  // null material they started with.
  for (Step step : {Step{"group:SetGreyStatus(true)", true, grey.get()},
                    Step{"group:SetGreyStatus(false)", false, nullptr}}) {
    ASSERT_EQ(Run(step.call), "");
    EXPECT_EQ(button->interactable(), !step.grey) << step.call;
    EXPECT_EQ(face->material().get(), step.material) << step.call;
    EXPECT_EQ(icon->material().get(), step.material) << step.call;
    EXPECT_EQ(effect->isGrey(), step.grey) << step.call;
  }
  // Without a text effect, icon or target graphic only the button changes.
  GameObject* plain = scene->Element("Plain", {0, 0, 10, 10});
  auto* bare = plain->AddComponent<ButtonGroup>();
  // This object is active, so its group is awake as soon as it is added and the call takes effect.
  // The missing parts must be skipped without a crash.
  bare->SetGreyStatus(true);
  EXPECT_FALSE(plain->GetComponent<ui::Button>()->interactable());
}

}  // namespace
}  // namespace ZuFramework::UIKit
