// GestureListener through drags made with the engine's input source on the
// virtual clock and listeners in real Lua: the direction windows (one table),
// the kept movements and the time limit, a zero sum, a second pointer, the
// listener lists (added twice, removed mid-call) and a failing listener.
#include "ui/gesture_listener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/console.h"
#include "engine/input.h"
#include "kit_fixture.h"

namespace ZuFramework::UIKit {
namespace {

using engine::Input;
using engine::Vector2;

class GestureListenerTest : public testing::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    listener = scene->ImageAt("pad", {0, 0, 1000, 1000})->gameObject()->AddComponent<Game::GestureListener>();
    Expose("gl", listener);
    // Every listener writes a word into calls; begin, drag and end add x and y.
    ASSERT_EQ(Run(R"lua(
      calls = {}
      function note(word)
        return function(x, y)
          table.insert(calls, x and string.format("%s(%d,%d)", word, math.floor(x + 0.5), math.floor(y + 0.5)) or word)
        end
      end
      function logged() local s = table.concat(calls, " "); calls = {}; return s end
      for _, kind in ipairs({"BeginDrag", "Drag", "EndDrag", "Left", "Right", "Up", "Down"}) do
        local word = kind == "BeginDrag" and "begin" or kind == "EndDrag" and "end" or kind:lower()
        gl["Add" .. kind .. "Listener"](gl, note(word))
      end
    )lua"),
              "");
  }
  void Press(Vector2 at, int finger = 0, double dt = 1.0 / 60) {
    Input::PressPointer(finger, at);
    Tick(dt);
  }
  void Move(Vector2 to, double dt = 1.0 / 60, int finger = 0) {
    Input::MovePointer(finger, to);
    Tick(dt);
  }
  void Release(double dt = 1.0 / 60, int finger = 0) {
    Input::ReleasePointer(finger);
    Tick(dt);
  }
  // A quick straight drag of 100 px at the angle (degrees); the words called.
  std::string SwipeAt(float degrees) {
    float rad = degrees * 3.1415927f / 180;
    Press({500, 500});
    Move({500 + 100 * std::cos(rad), 500 + 100 * std::sin(rad)});
    Release();
    std::string all = Eval("logged()");
    return all.substr(all.rfind(')') + 1);  // what follows the end's position
  }

  Game::GestureListener* listener = nullptr;
};

TEST_F(GestureListenerTest, DirectionWindowsDecideTheSwipe) {
  struct Case {
    float window;
    float degrees;
    const char* called;
  } cases[] = {
      {60, 75, " up"},     {60, -100, " down"}, {60, 20, " right"},     {60, 160, " left"},
      {60, -170, " left"}, {60, 45, ""},        {120, 45, " up right"}, {120, -135, " down left"},
  };
  for (const auto& c : cases) {
    listener->AngleHorizontal = listener->AngleVertical = c.window;
    EXPECT_EQ(SwipeAt(c.degrees), c.called) << c.window << " " << c.degrees;
  }
}

TEST_F(GestureListenerTest, BeginDragAndEndCarryThePointerPosition) {
  Press({500, 500});
  Move({540, 500});
  Move({560, 530});
  Release();
  EXPECT_EQ(Eval("logged()"), "begin(540,500) drag(560,530) end(560,530) right");
  EXPECT_TRUE(listener->deltas.empty());
}

TEST_F(GestureListenerTest, OnlyTheLastFiveMovementsCountAndMustBeYoungerThanTheLimit) {
  struct Case {
    double quickStep;
    const char* called;
  } cases[] = {{0.0625, " up"}, {0.125, ""}};  // the oldest kept one 0.25 s or exactly 0.5 s old
  for (const auto& c : cases) {
    Press({500, 500}, 0, 0.25);  // steps of whole binary fractions keep the times exact
    for (int i = 1; i <= 6; ++i) Move({500.0f - 60 * i, 500}, 0.25);  // slow, far to the left
    for (int i = 1; i <= 4; ++i) Move({140, 500.0f + 30 * i}, c.quickStep);
    Input::MovePointer(0, {140, 650});  // the fifth quick move comes with the release
    Release(c.quickStep);
    std::string all = Eval("logged()");
    EXPECT_EQ(all.substr(all.rfind(')') + 1), c.called) << c.quickStep;
  }
}

TEST_F(GestureListenerTest, MovementsSummingToZeroCallOnlyTheEndListeners) {
  Press({500, 500});
  Move({550, 500});
  Move({500, 500});
  Release();
  EXPECT_EQ(Eval("logged()"), "begin(550,500) drag(500,500) end(500,500)");
}

TEST_F(GestureListenerTest, ANewBeginTakesOverAndTheOtherPointerIsIgnored) {
  Press({500, 500}, 0);
  Move({550, 500}, 1.0 / 60, 0);
  Press({200, 200}, 1);
  Move({200, 300}, 1.0 / 60, 1);  // pointer 1 begins: it is the recorded one now
  EXPECT_EQ(listener->pointerID, 1);
  Move({600, 500}, 1.0 / 60, 0);  // pointer 0's drag and end are ignored
  Release(1.0 / 60, 0);
  Move({200, 400}, 1.0 / 60, 1);
  Release(1.0 / 60, 1);
  EXPECT_EQ(Eval("logged()"), "begin(550,500) begin(200,300) drag(200,400) end(200,400) up");
}

TEST_F(GestureListenerTest, ListsIgnoreADuplicateAndARunningCallUsesACopy) {
  ASSERT_EQ(Run(R"(
    function twice() table.insert(calls, "twice") end
    gl:AddEndDragListener(twice)
    gl:AddEndDragListener(twice)
    function once() table.insert(calls, "once"); gl:RemoveEndDragListener(once); gl:AddEndDragListener(late) end
    function late() table.insert(calls, "late") end
    gl:AddEndDragListener(once)
    gl:RemoveUpListener(function() end)   -- not in the list: nothing changes
  )"),
            "");
  EXPECT_EQ(SwipeAt(90), " twice once up");
  EXPECT_EQ(SwipeAt(90), " twice late up");
  ASSERT_EQ(Run("gl:RemoveEndDragListener(twice); gl:RemoveEndDragListener(late)"), "");
  ASSERT_EQ(listener->listenerMap.count(Game::GestureType::end_drag), 1u);
}

TEST_F(GestureListenerTest, AFailingListenerIsLoggedAndEndsThatEventsHandling) {
  ASSERT_EQ(Run(R"(
    gl:AddEndDragListener(function() error("no swipe today") end)
    gl:AddEndDragListener(function() table.insert(calls, "after") end)
  )"),
            "");
  engine::ConsoleCapture console(false);
  Press({500, 500});
  Move({500, 600});
  Release();
  EXPECT_EQ(Eval("logged()"), "begin(500,600) end(500,600)");  // no "after", no "up"
  EXPECT_TRUE(console.Contains(engine::LogType::Exception, "no swipe today"));
  Tick();                                  // the frames go on
  EXPECT_EQ(listener->deltas.size(), 1u);  // the end did not empty them
}

TEST_F(GestureListenerTest, ASecondListenerOnTheObjectDisablesItself) {
  engine::ConsoleCapture console(false);
  auto* second = listener->gameObject()->AddComponent<Game::GestureListener>();
  EXPECT_FALSE(second->enabled());
  EXPECT_TRUE(listener->enabled());
  EXPECT_TRUE(console.Contains(engine::LogType::Error, "already has one"));
}

}  // namespace
}  // namespace ZuFramework::UIKit
