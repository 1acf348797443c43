// The Lua behaviour through real LuaJIT: active changes and their swallowed
// errors, one hook per event name and object, unhooking on destruction, the
// setters and GetAlpha's answers, and stringData from a template.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bridge_fixture.h"
#include "engine/object_template.h"
#include "engine/ui/controls.h"
#include "engine/ui/input_field.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/texture2d.h"
#include "fixtures/logger_state_test.h"
#include "script/lua_behaviour.h"

namespace ZuFramework {
namespace {

using engine::GameObject;

// Each test works on a LuaBehaviour on the object "View", which the scripts find by that name. Log
// output goes to a capture, so errors and warnings that never reach the caller can still be
// counted.
class LuaBehaviourTest : public testing::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    capture = std::make_shared<testing::CaptureOutput>();
    // Added before the component exists, so anything it logs from its creation on is captured.
    ZuLogger::AddLoggerOutput(capture);
    view = scene->Element("View", {0, 0, 400, 400});
    behaviour = view->AddComponent<LuaBehaviour>();
  }
  // The logger's outputs are static state; without the reset this capture would stay registered
  // for later tests.
  void TearDown() override {
    ZuLogger::ResetForTests();
    BridgeTest::TearDown();
  }
  // Lines the "LuaBehaviour" logger wrote at the level.
  std::vector<std::string> Lines(ZuLogLevel level) const {
    std::vector<std::string> out;
    for (const auto& l : capture->lines()) {
      // Filters by level and logger tag, so lines of other loggers cannot upset the counts. The
      // capture is never emptied, so the counts are totals since SetUp.
      if (l.level == level && l.text.find("[Zu][LuaBehaviour]") != std::string::npos) out.push_back(l.text);
    }
    return out;
  }

  std::shared_ptr<testing::CaptureOutput> capture;
  GameObject* view = nullptr;
  LuaBehaviour* behaviour = nullptr;
};

TEST_F(LuaBehaviourTest, ActiveChangesCallTheFunctionAndItsErrorsAreLoggedAndSwallowed) {
  ASSERT_EQ(Run(R"(
    Flags = {}
    local b = Engine.GameObject.Find("View"):GetComponent("LuaBehaviour")
    b:RegOnActiveChanged(function(active) Flags[#Flags + 1] = tostring(active) end)
  )"),
            "");
  view->SetActive(false);
  view->SetActive(true);
  // Two changes give exactly two entries, so registering the function does not call it by itself.
  EXPECT_EQ(Run("assert(table.concat(Flags, ' ') == 'false true', table.concat(Flags, ' '))"), "");
  EXPECT_TRUE(Lines(ZuLogLevel::ERROR).empty());

  ASSERT_EQ(Run(R"(
    Engine.GameObject.Find("View"):GetComponent("LuaBehaviour"):RegOnActiveChanged(function() error("view failed") end)
  )"),
            "");
  view->SetActive(false);  // caught and logged; the deactivation goes on
  EXPECT_FALSE(view->activeSelf());
  auto errors = Lines(ZuLogLevel::ERROR);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("view failed"), std::string::npos);

  // A released function is called too; the binding's error is logged the same way.
  lua::LuaFunctionPtr released = host->LuaState()->GetFunction("tostring");
  released->Release();
  behaviour->RegOnActiveChanged(released);
  view->SetActive(true);
  // The total is 2 because the "view failed" line is still in the capture: one earlier error plus
  // one from the released function.
  EXPECT_EQ(Lines(ZuLogLevel::ERROR).size(), 2u);
}

TEST_F(LuaBehaviourTest, OneHookPerNameAndObjectAndDestroyingTheBehaviourUnhooksIt) {
  GameObject* okObject = scene->ImageAt("Ok", {0, 0, 100, 100})->gameObject();  // outside View: survives it
  auto* ok = okObject->AddComponent<ui::Button>();
  ASSERT_EQ(Run(R"(
    Heard = {}
    local b = Engine.GameObject.Find("View"):GetComponent("LuaBehaviour")
    local ok = Engine.GameObject.Find("Ok")
    b:AddEngineEventListener("Button.onClick", ok, function() Heard[#Heard + 1] = "old" end)
    b:AddEngineEventListener("Button.onClick", ok, function(target) Heard[#Heard + 1] = "new:" .. tostring(target) end)
    b:AddEngineEventListener("Button.OnClick", ok, function() Heard[#Heard + 1] = "unknown" end)
    b:AddEngineEventListener(nil, ok, function() Heard[#Heard + 1] = "no name" end)
    b:AddEngineEventListener("Button.onClick", nil, function() end)
  )"),
            "");
  // Two functions were registered for the same name and object, but the second replaced the first,
  // so the button holds one listener.
  EXPECT_EQ(ok->onClick()->GetListenerCount(), 1u);
  // Names are case-sensitive keys: "Button.onClick" and "Button.OnClick" are separate entries. The
  // calls with a nil name or a nil object added no entry.
  EXPECT_EQ(behaviour->engineEventListeners().size(), 2u);  // the known name and the unknown one
  scene->Tap({50, 50});
  // "new:nil" shows three things: the old function is gone, the unknown name never fires, and a
  // click passes nil as the target.
  EXPECT_EQ(Run("assert(table.concat(Heard, ' ') == 'new:nil', table.concat(Heard, ' '))"), "");

  ASSERT_EQ(Run(R"(
    Engine.GameObject.Find("View"):GetComponent("LuaBehaviour"):RemoveEngineEventListener("Button.OnClick",
        Engine.GameObject.Find("Ok"))
  )"),
            "");
  // Removing the last object under a name keeps the name with an empty entry; at() would throw if
  // the key had gone.
  EXPECT_TRUE(behaviour->engineEventListeners().at("Button.OnClick").empty());

  engine::Destroy(view);
  // Destroy is carried out by the frame, so the listener count is read only after a tick.
  engine.Tick();
  // The button outlives the view, so a hook that was not removed would still sit here and call
  // into a destroyed behaviour.
  EXPECT_EQ(ok->onClick()->GetListenerCount(), 0u);
  // The entry from the first tap must be cleared, or the check below would count it.
  ASSERT_EQ(Run("Heard = {}"), "");
  scene->Tap({50, 50});
  EXPECT_EQ(Run("assert(#Heard == 0)"), "");
}

TEST_F(LuaBehaviourTest, SettersChangeOnlyTheGivenObjectsComponent) {
  GameObject* icon = scene->ImageAt("Icon", {0, 0, 10, 10}, view)->gameObject();
  auto* image = icon->GetComponent<ui::Image>();
  // Three different channel values show that SetAlpha keeps red, green and blue and changes only
  // the alpha from 1 to 0.5.
  image->SetColor({0.2f, 0.4f, 0.6f, 1});
  auto* label = scene->Element("Label", {0, 0, 10, 10}, view)->AddComponent<ui::Text>();
  auto* field = scene->Element("Field", {0, 0, 10, 10}, view)->AddComponent<ui::InputField>();
  // Has neither a text nor a graphic, for the calls that must do nothing or fall back.
  GameObject* bare = scene->Element("Bare", {0, 0, 10, 10}, view);
  ASSERT_EQ(Run(R"(
    local b = Engine.GameObject.Find("View"):GetComponent("LuaBehaviour")
    local function find(n) return Engine.GameObject.Find(n) end
    b:SetText(find("Label"), "hello")
    b:SetInputText(find("Field"), "typed")
    b:SetAlpha(find("Icon"), 0.5)
    b:SetText(find("Bare"), "ignored")
    b:SetText(nil, "ignored")
    Alpha = b:GetAlpha(find("Icon"))
    Missing = b:GetAlpha(nil)
    local tex = Engine.UI.Texture2D.New(64, 32)
    b:SetSprite(find("Icon"), tex, true)
    List = b:CreateStringList({"a", "b"})
    assert(#List == 2 and List[2] == "b")
  )"),
            "");
  EXPECT_EQ(label->text(), "hello");
  EXPECT_EQ(field->text(), "typed");
  EXPECT_EQ(image->color(), (engine::Color{0.2f, 0.4f, 0.6f, 0.5f}));
  EXPECT_FLOAT_EQ(Global<float>("Alpha"), 0.5f);
  // A nil object answers 1, the same as fully opaque.
  EXPECT_FLOAT_EQ(Global<float>("Missing"), 1);
  // Checked before the next script, which does cause a warning; the captured lines add up.
  EXPECT_TRUE(Lines(ZuLogLevel::WARN).empty());  // a missing object: no warning
  ASSERT_NE(image->sprite(), nullptr);
  // The sprite covers the whole 64 by 32 texture with its pivot in the middle. The third argument,
  // true, also resized the icon from 10 by 10 to the texture's size.
  EXPECT_EQ(image->sprite()->rect(), (engine::Rect{0, 0, 64, 32}));
  EXPECT_EQ(image->sprite()->pivot(), (engine::Vector2{0.5f, 0.5f}));
  EXPECT_EQ(image->rectTransform()->sizeDelta(), (engine::Vector2{64, 32}));

  ASSERT_EQ(Run(R"(
    local b = Engine.GameObject.Find("View"):GetComponent("LuaBehaviour")
    b:SetSprite(Engine.GameObject.Find("Icon"), nil, false)       -- a missing texture clears the sprite
    b:SetColor(Engine.GameObject.Find("Icon"), Color(1, 0, 0, 1))
    NoGraphic = b:GetAlpha(Engine.GameObject.Find("Bare"))
  )"),
            "");
  EXPECT_EQ(image->sprite(), nullptr);
  // SetColor replaces all four channels, so the alpha of 0.5 set earlier is back at 1.
  EXPECT_EQ(image->color(), (engine::Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(Global<float>("NoGraphic"), 1);
  auto warnings = Lines(ZuLogLevel::WARN);
  // Bare exists but has no graphic: the answer is again 1, but unlike a nil object it is logged
  // once.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("There is no graphic on  Bare"), std::string::npos) << warnings[0];
  (void)bare;
}

TEST_F(LuaBehaviourTest, StringDataComesFromTheTemplateAndScriptsReadAndWriteIt) {
  auto tpl = engine::ObjectTemplate::FromJson(R"({
    "name": "Popup", "components": [{"type": "LuaBehaviour", "fields": {"stringData": "Game/Popup"}}]})");
  GameObject* popup = engine::Instantiate(*tpl);
  ASSERT_NE(popup->GetComponent<LuaBehaviour>(), nullptr);
  EXPECT_EQ(popup->GetComponent<LuaBehaviour>()->stringData, "Game/Popup");
  // The raw string needs its own delimiter, because the text "Popup(Clone)" contains a bracket
  // followed by a quote, which would end a plain one. "(Clone)" is the suffix Instantiate adds to
  // the template's name.
  EXPECT_EQ(Run(R"lua(
    local b = Engine.GameObject.Find("Popup(Clone)"):GetComponent("LuaBehaviour")
    assert(b.stringData == "Game/Popup")
    b.stringData = "changed"
  )lua"),
            "");
  // The script wrote to the component's own field, not to a copy held in Lua.
  EXPECT_EQ(popup->GetComponent<LuaBehaviour>()->stringData, "changed");
}

}  // namespace
}  // namespace ZuFramework
