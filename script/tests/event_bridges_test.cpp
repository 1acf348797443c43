// The pointer and UI-control bridges through real LuaJIT, with presses driven
// through the input source and the UI event system: listener order and ids
// across failed adds and restarts, wrong-slot removes, presses passing a
// graphic that is no raycast target; the seven control events of
// EngineEventListener; LuaDelagateCreator's actions and their errors.
#include <gtest/gtest.h>

#include <string>

#include "bridge_fixture.h"
#include "engine/input.h"
#include "engine/ui/controls.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "script/engine_event_listener.h"
#include "script/event_trigger_listener.h"
#include "script/event_trigger_manager.h"
#include "script/lua_delagate_creator.h"
#include "script/lua_function_helper.h"

namespace ZuFramework {
namespace {

using engine::GameObject;

class PointerBridge : public testing::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    // The scripts reach this component as EventTriggerManager.Instance. The base SetUp has to run
    // first, as it starts the script host and makes the scene used below.
    manager = launch->AddComponent<EventTriggerManager>();
    scene->ImageAt("Back", {0, 0, 200, 200});
    scene->ImageAt("Glass", {0, 0, 200, 200})->SetRaycastTarget(false);  // drawn over Back, never hit
    // Note returns a new function for each name, so the order of the names in Calls is the order
    // in which the listeners ran.
    ASSERT_EQ(Run("Calls = {} function Note(name) return function(data) Calls[#Calls + 1] = name end end"),
              "");
  }
  // Joins and empties the list in one chunk, so each call returns only what was heard since the
  // previous one, and "" when nothing was.
  std::string Calls() {
    Run("CallsText = table.concat(Calls, ' ') Calls = {}");
    return Global<std::string>("CallsText");
  }

  EventTriggerManager* manager = nullptr;
};

// The three successful adds get ids 1, 2 and 3, because the two failed ones in between return 0
// without using a number. "first" is added last but runs first because of its true argument; "b"
// leaves that argument out and is queued behind "a", as with false.
TEST_F(PointerBridge, ListenersRunInPriorityOrderWithIdsThatCountAcrossFailuresAndRestarts) {
  ASSERT_EQ(Run(R"(
    local m = ZuFramework.EventTriggerManager.Instance
    local back = Engine.GameObject.Find("Back")
    Ids = {}
    Ids[1] = m:AddPointerClickListener(back, Note("a"), false)
    Ids[2] = m:AddPointerClickListener(back, nil, false)            -- no function: 0, no id used
    Ids[3] = m:AddPointerClickListener(nil, Note("x"), false)       -- no object: 0
    Ids[4] = m:AddPointerClickListener(back, Note("b"))
    Ids[5] = m:AddPointerClickListener(back, Note("first"), true)
    assert(Ids[1] == 1 and Ids[2] == 0 and Ids[3] == 0 and Ids[4] == 2 and Ids[5] == 3,
           table.concat(Ids, ","))
    m:RemovePointerDownListener(back, Ids[4])                      -- the wrong slot keeps it
  )"),
            "");
  scene->Tap({100, 100});  // on Glass, which is no raycast target: reaches Back
  EXPECT_EQ(Calls(), "first a b");

  // Restart drops the manager's record of the ids but leaves the functions on the object. That is
  // why removing Ids[1] afterwards has no effect and "a" is still heard. The counter goes on as
  // well: the next add gets 4, so an old id cannot name a new listener.
  manager->Restart();
  ASSERT_EQ(Run(R"(
    local m = ZuFramework.EventTriggerManager.Instance
    local back = Engine.GameObject.Find("Back")
    m:RemovePointerClickListener(back, Ids[1])                     -- forgotten by the restart
    NewId = m:AddPointerClickListener(back, Note("c"), false)
    assert(NewId == 4, NewId)
  )"),
            "");
  scene->Tap({100, 100});
  EXPECT_EQ(Calls(), "first a b c");
  // An id given out after the restart can be removed as usual: only "c" disappears, and the three
  // older listeners stay.
  ASSERT_EQ(Run("ZuFramework.EventTriggerManager.Instance:RemovePointerClickListener("
                "Engine.GameObject.Find('Back'), NewId)"),
            "");
  scene->Tap({100, 100});
  EXPECT_EQ(Calls(), "first a b");
}

TEST_F(PointerBridge, EachSlotHearsItsOwnEventAndTheFunctionGetsTheEventData) {
  // The last lines of the chunk check that Get returns the component the manager already put on
  // the object, with one click listener in it, and not a second component.
  ASSERT_EQ(Run(R"(
    local m = ZuFramework.EventTriggerManager.Instance
    local back = Engine.GameObject.Find("Back")
    m:AddPointerEnterListener(back, Note("enter"))
    m:AddPointerDownListener(back, function(data)
      Calls[#Calls + 1] = "down@" .. data.position.x .. "," .. data.position.y
      Kept = data
    end)
    m:AddPointerUpListener(back, Note("up"))
    m:AddPointerClickListener(back, Note("click"))
    m:AddPointerExitListener(back, Note("exit"))
    local listener = ZuFramework.EventTriggerListener.Get(back)
    assert(listener == back:GetComponent("EventTriggerListener") and listener.onPointerClick.Count == 1)
  )"),
            "");
  // One tap runs through all five slots in this order. The down listener writes the position from
  // its event data, which gives "down@30,40".
  scene->Tap({30, 40});
  EXPECT_EQ(Calls(), "enter down@30,40 up click exit");
  // The data a script kept outlives the pointer that made it.
  EXPECT_EQ(Run("assert(Kept.pointerId == 0 and Kept.pressPosition.x == 30)"), "");
}

// Get takes a transform here and a game object further down. Assigning a slot sets its function
// without the manager, so no id is involved.
TEST_F(PointerBridge, ScriptAssignsASlotDirectlyAndALuaErrorReachesTheEventSystem) {
  ASSERT_EQ(Run(R"(
    local listener = ZuFramework.EventTriggerListener.Get(Engine.GameObject.Find("Back").transform)
    listener.onPointerDown = function(data) error("down failed") end
    listener.onPointerUp = Note("up")
  )"),
            "");
  engine::ConsoleCapture console(false);
  // The error in the down slot is logged as an exception and does not end the press: the up slot
  // still gets its event.
  scene->Tap({100, 100});
  EXPECT_TRUE(console.Contains(engine::LogType::Exception, "down failed"));
  EXPECT_EQ(Calls(), "up");
  // Assigning nil empties the slot. The failing down function stays in place but never writes to
  // Calls, so the second tap leaves the list empty.
  EXPECT_EQ(Run("ZuFramework.EventTriggerListener.Get(Engine.GameObject.Find('Back')).onPointerUp = nil"),
            "");
  scene->Tap({100, 100});
  EXPECT_EQ(Calls(), "");
}

class ControlBridge : public testing::BridgeTest {};

// All the controls sit on one object, so only the name passed to New decides which of them is
// hooked.
TEST_F(ControlBridge, EachOfTheSevenNamesHooksItsControlAndPassesTargetAndValue) {
  GameObject* object = scene->ImageAt("Controls", {0, 0, 100, 100})->gameObject();
  object->AddComponent<ui::Button>();
  auto* field = object->AddComponent<ui::InputField>();
  auto* toggle = object->AddComponent<ui::Toggle>();
  auto* slider = object->AddComponent<ui::Slider>();
  auto* dropdown = object->AddComponent<ui::Dropdown>();
  auto* scroll = object->AddComponent<ui::ScrollRect>();
  // The content is 300 high in a view of 100, which leaves 200 to scroll and gives a vertical
  // position of 0.5 a meaning. The widths are equal.
  GameObject* content = scene->Element("Content", {0, 0, 100, 300}, object);
  scroll->SetContent(ui::RectTransform::Of(content));
  // Three options make index 2 the last valid one, which the dropdown case selects.
  dropdown->AddOptions(std::vector<std::string>{"a", "b", "c"});
  // The toggle has to start off, so that SetIsOn(true) in its case is a change and raises the
  // event.
  toggle->SetIsOnWithoutNotify(false);

  struct Case {
    const char* name;
    std::function<void()> fire;
    const char* expected;  // what the listener saw: target name, Lua type and value of the second argument
  };
  // The cases share the controls and depend on their order: the end-edit case expects "hi", the
  // text that the value-changed case before it has set.
  const Case cases[] = {
      {EngineEventListenerType::ButtonOnClick,
       [&] {
         scene->Tap({50, 50});
       },
       "view nil"},
      {EngineEventListenerType::InputFieldOnValueChanged, [&] { field->SetText("hi"); }, "view string hi"},
      {EngineEventListenerType::InputFieldOnEndEdit,
       [&] {
         // Editing has to begin before it can end, and it is the end that raises the event with
         // the current text.
         field->ActivateInputField();
         field->DeactivateInputField();
       },
       "view string hi"},
      {EngineEventListenerType::ScrollRectOnValueChanged,
       [&] { scroll->SetVerticalNormalizedPosition(0.5f); }, "view table 0,0.5"},
      {EngineEventListenerType::ToggleOnValueChanged, [&] { toggle->SetIsOn(true); }, "view boolean true"},
      {EngineEventListenerType::SliderOnValueChanged, [&] { slider->SetValue(0.25f); }, "view number 0.25"},
      {EngineEventListenerType::DropdownValueChanged, [&] { dropdown->SetValue(2); }, "view number 2"},
  };
  // Seen writes down target name, Lua type and value. A vector arrives as a table and is written
  // by its parts, so (0, 0.5) gives "view table 0,0.5"; a click brings no second argument and
  // gives "view nil".
  ASSERT_EQ(Run(R"(
    function Seen(target, value)
      local v = type(value) == "table" and (value.x .. "," .. value.y) or tostring(value)
      Saw = tostring(target and target.name) .. " " .. (value == nil and "nil" or type(value) .. " " .. v)
    end
  )"),
            "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target is a plain table named "view", not the hooked object "Controls", so the expected
    // text shows that the listener gets the target it was made with. Hook is a global because a
    // later chunk destroys it.
    ASSERT_EQ(Run(std::string("Saw = 'nothing' Hook = ZuFramework.EngineEventListener.New('") + c.name +
                  "', Engine.GameObject.Find('Controls'), Seen, {name = 'view'})"),
              "");
    c.fire();
    EXPECT_EQ(Global<std::string>("Saw"), c.expected);
    // Saw is set back after Destroy, so the text left by the first event cannot be mistaken for a
    // new call.
    ASSERT_EQ(Run("Hook:Destroy() Saw = 'nothing'"), "");
    c.fire();
    EXPECT_EQ(Global<std::string>("Saw"), "nothing");
  }
}

// Event names are case-sensitive: "button.onClick" makes an object without raising an error but
// hooks nothing. New and a direct call of the class both construct a listener.
TEST_F(ControlBridge, WrongCaseNoTargetReplacedListenerAndDestroyOfOneOfTwo) {
  auto* button = scene->ImageAt("Ok", {0, 0, 100, 100})->gameObject()->AddComponent<ui::Button>();
  ASSERT_EQ(Run(R"(
    Heard = {}
    local ok = Engine.GameObject.Find("Ok")
    local T = ZuFramework.EngineEventListenerType
    Wrong = ZuFramework.EngineEventListener.New("button.onClick", ok, function() Heard[#Heard + 1] = "wrong" end)
    One = ZuFramework.EngineEventListener.New(T.ButtonOnClick, ok, function(target)
      Heard[#Heard + 1] = "one:" .. tostring(target)
    end)
    Two = ZuFramework.EngineEventListener(T.ButtonOnClick, ok, function() Heard[#Heard + 1] = "two" end, nil)
  )"),
            "");
  // Only One and Two are on the button; the wrongly spelled name added nothing. One was given no
  // target, so it hears nil.
  EXPECT_EQ(button->onClick()->GetListenerCount(), 2u);
  scene->Tap({50, 50});
  // Assigning listener redirects One in place without adding another hook to the button.
  // Two:Destroy takes off only its own hook and clears its function, so the count goes from 2 to
  // 1.
  ASSERT_EQ(Run(R"(
    assert(table.concat(Heard, " ") == "one:nil two", table.concat(Heard, " "))
    Heard = {}
    One.listener = function() Heard[#Heard + 1] = "one, redirected" end
    Two:Destroy()
    assert(Two.listener == nil)
  )"),
            "");
  scene->Tap({50, 50});
  EXPECT_EQ(Run("assert(table.concat(Heard, ' ') == 'one, redirected', table.concat(Heard, ' '))"), "");
  EXPECT_EQ(button->onClick()->GetListenerCount(), 1u);
}

// Shows the two ways a script error can go: EngineEventListener catches it and keeps it for
// CaughtException, while an action from LuaDelagateCreator lets it through to the code that
// invokes it.
TEST_F(ControlBridge, ListenerErrorIsGuardedAndDelegateActionErrorReachesItsInvoker) {
  auto* slider = GameObject::Create("Slider")->AddComponent<ui::Slider>();
  // Seven actions are invoked but only six leave an entry: D.Void(nil) gives an action that can be
  // invoked and does nothing.
  ASSERT_EQ(Run(R"(
    Hook = ZuFramework.EngineEventListener.New("Slider.onValueChanged", Engine.GameObject.Find("Slider"),
                                               function() error("hook failed") end)
    local D = ZuFramework.LuaDelagateCreator
    Got = {}
    Actions = {
      D.Void(function() Got[#Got + 1] = "void" end),
      D.Bool(function(b) Got[#Got + 1] = tostring(b) end),
      D.Float(function(f) Got[#Got + 1] = tostring(f) end),
      D.String(function(s) Got[#Got + 1] = s end),
      D.Vector2(function(v) Got[#Got + 1] = v.x .. "/" .. v.y end),
      D.Object(function(o) Got[#Got + 1] = o.name end),
      D.Void(nil),
    }
    Actions[1]:Invoke() Actions[2]:Invoke(true) Actions[3]:Invoke(0.5) Actions[4]:Invoke("s")
    Actions[5]:Invoke(Vector2(1, 2)) Actions[6]:Invoke(Engine.GameObject.Find("Slider")) Actions[7]:Invoke()
    assert(table.concat(Got, " ") == "void true 0.5 s 1/2 Slider", table.concat(Got, " "))
    Failing = D.Float(function() error("action failed") end)
  )"),
            "");
  slider->SetValue(1);  // the hook's error is caught and logged; the slider goes on
  EXPECT_EQ(slider->value(), 1);
  EXPECT_NE(LuaFunctionHelper::CaughtException(), nullptr);

  auto failing = Global<ui::UIActionPtr<float>>("Failing");
  ASSERT_NE(failing, nullptr);
  // The action goes straight onto the slider's event, without an EngineEventListener around it to
  // catch its error.
  slider->onValueChanged()->AddListener(failing);
  // 0.5 differs from the current value 1, so the event is raised again. The hook is still
  // attached, but its error is caught as before; the exception that arrives here comes from the
  // added action.
  EXPECT_THROW(slider->SetValue(0.5f), lua::LuaException);
}

}  // namespace
}  // namespace ZuFramework
