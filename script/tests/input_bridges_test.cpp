// The touch and back-key bridges through real LuaJIT, with fingers and keys
// driven through the input source: touches over the user interface skipped,
// detaching, a second Initialize that sends each event once and leaves
// nothing subscribed after one detach, and the back key by platform.
#include <gtest/gtest.h>

#include <string>

#include "bridge_fixture.h"
#include "engine/application.h"
#include "engine/input.h"
#include "script/android_back_dispatcher.h"
#include "script/touch_bridge.h"
#include "touch/touch_driver.h"

namespace ZuFramework {
namespace {

using engine::Vector2;
using touch::Gestures;

// The base fixture supplies the launch object, the scene and the Lua state. The bridge runs for
// real, and a Lua manager table records what reaches the scripts, so a test drives a finger and
// compares the text from Log(). A gesture entry would end in "!" if its first finger were over the
// interface.
class TouchBridgeTest : public testing::BridgeTest {
 protected:
  // The bridge component is added before the script runs, because the script reaches it through
  // TouchBridge.Instance to call Initialize.
  void SetUp() override {
    BridgeTest::SetUp();
    bridge = launch->AddComponent<TouchBridge>();
    scene->ImageAt("Button", {0, 0, 100, 100});  // the interface; the rest of the screen is the world
    // A touch manager that writes down each call: "name x,y[ dx,dy]" or "gesture n".
    ASSERT_EQ(Run(R"(
      Log = {}
      local function at(v) return v.x .. "," .. v.y end
      function MakeManager(tag)
        local m = {}
        function m:onFingerDown(p) Log[#Log + 1] = tag .. "down " .. at(p) end
        function m:onFingerUp(p) Log[#Log + 1] = tag .. "up " .. at(p) end
        function m:onFingerTap(p) Log[#Log + 1] = tag .. "tap " .. at(p) end
        function m:onFingerSwipe(p, d) Log[#Log + 1] = tag .. "swipe " .. at(p) .. " " .. at(d) end
        function m:onFingerGesture(fingers)
          Log[#Log + 1] = tag .. "gesture " .. #fingers .. (fingers[1].IsOverGui and "!" or "")
        end
        return m
      end
      ZuFramework.TouchBridge.Instance:Initialize(MakeManager(""))
    )"),
              "");
  }
  // Joins and clears the log in one chunk, so each call returns only what was recorded since the
  // previous one. No calls give "".
  std::string Log() {
    Run("LogText = table.concat(Log, ' | ') Log = {}");
    return Global<std::string>("LogText");
  }

  TouchBridge* bridge = nullptr;
};

TEST_F(TouchBridgeTest, TouchesThatAreOrBeganOverTheInterfaceAreSkipped) {
  struct Case {
    const char* what;
    std::function<void(touch::TouchDriver&, touch::TouchDriver&)> touch;
    const char* calls;
  };
  const Case cases[] = {
      {"a tap on a button reaches no function",
       [](auto& f, auto&) {
         // (50,50) lies inside the 100 by 100 button.
         f.Tap({50, 50});
       },
       ""},
      {"a tap on the world",
       [](auto& f, auto&) {
         f.Tap({500, 600});
       },
       "down 500,600 | gesture 1 | tap 500,600 | up 500,600"},
      {"a drag from the interface to the world: no up, no swipe",
       [](auto& f, auto&) {
         // The finger ends at (500,50), outside the button, yet stays silent: where a touch began
         // counts as well as where it is.
         f.Swipe({50, 50}, {500, 50});
       },
       ""},
      {"a drag from the world onto the interface: only its start",
       [](auto& f, auto&) {
         // The finger is still over the world for three gesture frames. Its end at (50,50) is over
         // the button, so neither swipe nor up follows.
         f.Swipe({500, 50}, {50, 50});
       },
       "down 500,50 | gesture 1 | gesture 1 | gesture 1"},
      {"a swipe on the world",
       [](auto& f, auto&) {
         // The second pair of the swipe entry is end minus start: 600-300 and 500-500 give
         // "300,0".
         f.Swipe({300, 500}, {600, 500}, 2);
       },
       "down 300,500 | gesture 1 | gesture 1 | gesture 1 | swipe 600,500 300,0 | up 600,500"},
      {"two fingers, one over the interface: no gesture in that frame",
       [](auto& f, auto& g) {
         // Both downs are queued so that they land in the same frame. The finger on the button
         // suppresses the shared gesture call, but not the other finger's own down, tap and up.
         f.QueueDown({500, 500});
         g.QueueDown({50, 50});
         f.Up();
         g.Up();
       },
       "down 500,500 | tap 500,500 | up 500,500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    touch::TouchDriver first(engine, 0), second(engine, 1);
    c.touch(first, second);
    // Log() also empties the record here, so the next case starts clean on the same bridge.
    EXPECT_EQ(Log(), c.calls);
  }
}

TEST_F(TouchBridgeTest, DetachedBridgeCallsNothingAndInitializeAttachesAgain) {
  touch::TouchDriver finger(engine);
  ASSERT_EQ(Run("ZuFramework.TouchBridge.Instance:OnManagerDestroy()"), "");
  EXPECT_FALSE(bridge->attached());
  // The flag alone would not show that the handler has left the static event, so the subscriber
  // count is checked too.
  EXPECT_EQ(Gestures::OnFingerTap().Count(), 0u);
  finger.Tap({500, 500});
  EXPECT_EQ(Log(), "");
  ASSERT_EQ(Run("ZuFramework.TouchBridge.Instance:Initialize(MakeManager('again '))"), "");
  finger.Tap({500, 500});
  EXPECT_EQ(Log(), "again down 500,500 | again gesture 1 | again tap 500,500 | again up 500,500");
  // Restart detaches as well, and with no Initialize after it the next tap is not recorded.
  bridge->Restart();
  finger.Tap({500, 500});
  EXPECT_EQ(Log(), "");
}

// SetUp has already called Initialize once, so the bridge is attached three times by the end of
// this script. A handler left from an earlier call would log the tap again, with the prefix "first
// " or none.
TEST_F(TouchBridgeTest, SecondInitializeReplacesTheFirstAndOneDetachLeavesNothingSubscribed) {
  ASSERT_EQ(Run(R"(
    First = MakeManager("first ")
    ZuFramework.TouchBridge.Instance:Initialize(First)
    ZuFramework.TouchBridge.Instance:Initialize(MakeManager("second "))
  )"),
            "");
  touch::TouchDriver finger(engine);
  finger.Tap({500, 500});
  EXPECT_EQ(Log(), "second down 500,500 | second gesture 1 | second tap 500,500 | second up 500,500");
  bridge->OnManagerDestroy();
  // All five events are counted, because the tap below never raises a swipe and could not reveal a
  // leftover swipe handler.
  for (auto count :
       {Gestures::OnFingerDown().Count(), Gestures::OnFingerUp().Count(), Gestures::OnFingerTap().Count(),
        Gestures::OnFingerSwipe().Count(), Gestures::OnGesture().Count()}) {
    EXPECT_EQ(count, 0u);
  }
  finger.Tap({500, 500});
  EXPECT_EQ(Log(), "");
}

// An empty table is accepted as a manager. The lack of its functions shows only when an event is
// raised, as an exception in the console rather than in the caller.
TEST_F(TouchBridgeTest, MissingFunctionGoesToTheGestureDispatchWhichLogsIt) {
  ASSERT_EQ(Run("ZuFramework.TouchBridge.Instance:Initialize({})"), "");
  engine::ConsoleCapture console(false);
  touch::TouchDriver(engine).Tap({500, 500});
  EXPECT_GE(console.Count(engine::LogType::Exception), 4u);  // down, gesture, tap, up
}

class BackKey : public testing::BridgeTest {
 protected:
  // The platform is static state, so it is put back to keep a test's SetPlatform from reaching
  // later tests.
  void TearDown() override {
    engine::Application::ResetForTests();
    BridgeTest::TearDown();
  }
};

TEST_F(BackKey, AndroidCallsTheGlobalOnTheFrameTheKeyGoesDown) {
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  launch->AddComponent<AndroidBackDispatcher>();
  engine.Tick();
  engine::Input::PressBackKey();  // nothing defined yet: no call, no error
  engine.Tick();
  // Backs starts at 0 only here, after the first press, so that press cannot count.
  ASSERT_EQ(Run("Backs = 0 function onAndroidBackTouched() Backs = Backs + 1 end"), "");
  engine::Input::PressBackKey();
  engine.RunFrames(3);
  EXPECT_EQ(Global<int>("Backs"), 1);
  // Escape drives the same call as the back key. Acting on the held state would add one per frame
  // and give 4 after these three frames instead of 2.
  engine::Input::PressKey(engine::KeyCode::Escape);
  engine.RunFrames(3);  // held down: once
  EXPECT_EQ(Global<int>("Backs"), 2);
}

TEST_F(BackKey, OtherPlatformsRemoveItOnItsFirstFrameOutsideTheEditor) {
  struct Case {
    engine::RuntimePlatform platform;
    bool stays;
  };
  ASSERT_EQ(Run("Backs = 0 function onAndroidBackTouched() Backs = Backs + 1 end"), "");
  for (Case c :
       {Case{engine::RuntimePlatform::IPhonePlayer, false}, Case{engine::RuntimePlatform::LinuxPlayer, false},
        Case{engine::RuntimePlatform::LinuxEditor, true}}) {
    SCOPED_TRACE(engine::ToString(c.platform));
    engine::Application::SetPlatform(c.platform);
    auto* dispatcher = launch->AddComponent<AndroidBackDispatcher>();
    // The handle turns false once the component is destroyed, which the raw pointer could not
    // tell.
    engine::Handle<AndroidBackDispatcher> alive(dispatcher);
    engine::Input::PressBackKey();  // down in the dispatcher's first frame
    engine.Tick();
    EXPECT_EQ(static_cast<bool>(alive), c.stays);
    // On the removing platforms the key went down in the very frame of the removal, and still no
    // call may be made.
    EXPECT_EQ(Global<int>("Backs"), c.stays ? 1 : 0);
    // Only the editor case leaves a dispatcher behind. It is removed at once so that it cannot
    // answer a press meant for another one.
    if (alive) engine::DestroyImmediate(dispatcher);
    Run("Backs = 0");
    engine.Tick();
  }
}

}  // namespace
}  // namespace ZuFramework
