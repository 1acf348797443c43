// Input: driven keys and pointers take effect at the next frame's start, one
// change between up and down per frame; moves merge into one delta; the
// EarlyUpdate frame step and every component see the same frame's input;
// misuse of the source is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/input.h"

namespace {

using engine::Engine;
using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;

std::string Keys(KeyCode key) {
  return std::string(Input::GetKeyDown(key) ? "down" : "") + (Input::GetKey(key) ? " held" : "") +
         (Input::GetKeyUp(key) ? " up" : "");
}

TEST(Input, KeysChangeOncePerFrameInTheOrderDriven) {
  Engine engine;
  Input::TapKey(KeyCode::Escape);  // press and release queued together
  Input::PressKey(KeyCode::A);
  EXPECT_EQ(Keys(KeyCode::Escape), "");  // nothing before the frame
  std::vector<std::string> escape, a;
  for (int frame = 0; frame < 3; ++frame) {
    engine.Tick();
    escape.push_back(Keys(KeyCode::Escape));
    a.push_back(Keys(KeyCode::A));
  }
  EXPECT_EQ(escape, (std::vector<std::string>{"down held", " up", ""}));
  EXPECT_EQ(a, (std::vector<std::string>{"down held", " held", " held"}));
}

TEST(Input, PointerBeginsMovesAndEndsInSeparateFrames) {
  Engine engine;
  Input::PressPointer(3, {10, 20});
  Input::MovePointer(3, {15, 20});
  Input::MovePointer(3, {30, 40});
  Input::ReleasePointer(3);

  struct Seen {
    TouchPhase phase;
    Vector2 position, delta;
  };
  std::vector<Seen> seen;
  for (int frame = 0; frame < 4; ++frame) {
    engine.Tick();
    if (Input::touchCount() == 1) {
      auto t = Input::GetTouch(0);
      EXPECT_EQ(t.fingerId, 3);
      EXPECT_EQ(t.startPosition, (Vector2{10, 20}));
      seen.push_back({t.phase, t.position, t.deltaPosition});
    } else {
      EXPECT_EQ(Input::touchCount(), 0u);
    }
  }
  // The moves wait for the frame after Began and merge into one delta; the
  // release lands in that same frame, since moving is not a change of state.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].phase, TouchPhase::Began);
  EXPECT_EQ(seen[0].position, (Vector2{10, 20}));
  EXPECT_EQ(seen[1].phase, TouchPhase::Ended);
  EXPECT_EQ(seen[1].position, (Vector2{30, 40}));
  EXPECT_EQ(seen[1].delta, (Vector2{20, 20}));
}

TEST(Input, HeldPointerIsStationaryUntilMovedAndCanceledEndsIt) {
  Engine engine;
  Input::PressPointer(0, {1, 1});
  Input::PressPointer(1, {5, 5});
  engine.Tick();
  engine.Tick();
  ASSERT_EQ(Input::touchCount(), 2u);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Input::MovePointer(1, {6, 5});
  Input::CancelPointer(0);
  engine.Tick();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(1).deltaPosition, (Vector2{1, 0}));
  engine.Tick();
  ASSERT_EQ(Input::touchCount(), 1u);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{0, 0}));
  EXPECT_THROW(Input::GetTouch(1), std::out_of_range);
}

TEST(Input, PrimaryButtonGoesDownOnlyInTheFrameTheFirstPointerBegan) {
  Engine engine;
  std::vector<bool> primary;
  auto frame = [&] {
    engine.Tick();
    primary.push_back(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
  };
  frame();  // nothing down
  Input::PressPointer(0, {10, 10});
  frame();  // the primary goes down
  frame();  // held
  Input::PressPointer(1, {20, 20});
  frame();  // a second finger is not the primary
  Input::ReleasePointer(0);
  Input::ReleasePointer(1);
  frame();
  frame();
  Input::PressPointer(3, {5, 5});
  frame();  // the first pointer again, whatever its id
  EXPECT_EQ(primary, (std::vector<bool>{false, true, false, false, false, false, true}));
}

TEST(Input, SourceRefusesWhatCannotHappen) {
  EXPECT_THROW(Input::PressKey(KeyCode::A), std::logic_error);  // no engine
  EXPECT_FALSE(Input::GetKey(KeyCode::A));
  EXPECT_EQ(Input::touchCount(), 0u);
  Engine engine;
  Input::PressKey(KeyCode::A);
  EXPECT_THROW(Input::PressKey(KeyCode::A), std::logic_error);
  EXPECT_THROW(Input::ReleaseKey(KeyCode::B), std::logic_error);
  EXPECT_THROW(Input::MovePointer(0, {1, 1}), std::logic_error);
  EXPECT_THROW(Input::ReleasePointer(0), std::logic_error);
  Input::PressPointer(0, {1, 1});
  EXPECT_THROW(Input::PressPointer(0, {2, 2}), std::logic_error);
  EXPECT_THROW(Input::MovePointer(0, {NAN, 1}), std::invalid_argument);
}

struct UpdateReader : engine::Component {
  void Start() override { startSaw = Input::GetKeyDown(KeyCode::Space); }
  void Update() override { updateSaw = Input::GetKeyDown(KeyCode::Space); }
  bool startSaw = false, updateSaw = false;
};

TEST(Input, EarlyUpdateStepAndComponentsSeeTheSameFrame) {
  Engine engine;
  auto* reader = engine::GameObject::Create("reader")->AddComponent<UpdateReader>();
  bool stepSaw = false;
  engine.AddFrameStep(engine::FrameStepPoint::EarlyUpdate,
                      [&] { stepSaw = Input::GetKeyDown(KeyCode::Space); });
  Input::TapKey(KeyCode::Space);
  engine.Tick();
  EXPECT_TRUE(stepSaw);
  EXPECT_TRUE(reader->startSaw);
  EXPECT_TRUE(reader->updateSaw);
}

}  // namespace
