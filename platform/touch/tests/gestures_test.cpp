// The gesture library on the engine's input: the order of finger events in a
// frame, taps and swipes by the thresholds, the over-UI flags from the UI
// raycast, the gesture of all fingers, unsubscribing, and a failing
// subscriber that does not stop the others.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/ui_scene.h"
#include "touch/gestures.h"
#include "touch/touch_driver.h"

namespace {

using engine::Vector2;
using touch::FingerPtr;
using touch::Gestures;
using touch::TouchDriver;

class GestureLog : public testing::Test {
 protected:
  void SetUp() override {
    // A button-sized image at (0, 0) .. (100, 100); the rest of the screen is the world.
    scene.ImageAt("button", {0, 0, 100, 100});
    auto note = [this](const char* what) {
      return [this, what](const FingerPtr& f) {
        log.push_back(std::string(what) + " " + std::to_string(f->index) + (f->isOverGui ? " over" : "") +
                      (f->startedOverGui ? " started-over" : ""));
        last = f;
      };
    };
    Gestures::OnFingerDown().Add(note("down"));
    Gestures::OnFingerUp().Add(note("up"));
    Gestures::OnFingerTap().Add(note("tap"));
    Gestures::OnFingerSwipe().Add(note("swipe"));
    Gestures::OnGesture().Add([this](const std::vector<FingerPtr>& fingers) {
      std::string line = "gesture";
      for (const auto& f : fingers) line += " " + std::to_string(f->index) + (f->isOverGui ? "!" : "");
      log.push_back(line);
    });
  }
  void TearDown() override { Gestures::ResetForTests(); }

  ui::testing::UiScene scene;
  std::vector<std::string> log;
  FingerPtr last;
};

TEST_F(GestureLog, TapOnTheWorldAndOnTheInterface) {
  TouchDriver finger(scene.engine);
  finger.Tap({500, 500});
  EXPECT_EQ(log, (std::vector<std::string>{"down 0", "gesture 0", "tap 0", "up 0"}));
  EXPECT_EQ(last->screenPosition, (Vector2{500, 500}));
  log.clear();
  finger.Tap({50, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"down 0 over started-over", "gesture 0!",
                                           "tap 0 over started-over", "up 0 over started-over"}));
}

TEST_F(GestureLog, DragFromTheInterfaceToTheWorldKeepsTheStartedOverFlag) {
  TouchDriver finger(scene.engine);
  finger.Swipe({50, 50}, {500, 50});
  EXPECT_EQ(log.back(), "up 0 started-over");
  EXPECT_EQ(log[log.size() - 2], "swipe 0 started-over");
  EXPECT_EQ(last->swipeScreenDelta(), (Vector2{450, 0}));
}

TEST_F(GestureLog, TapsAndSwipesByTheThresholds) {
  struct Case {
    const char* what;
    Vector2 to;
    int frames;  // frames held between down and up
    const char* judged;
  };
  // At 60 frames a second, with the thresholds of docs/touch.md.
  const Case cases[] = {
      {"short and still", {500, 500}, 0, "tap"},  {"short, moved 15", {515, 500}, 1, "tap"},
      {"short, moved 30", {530, 500}, 1, "none"}, {"quick, moved 60", {560, 500}, 2, "swipe"},
      {"slow, moved 60", {560, 500}, 40, "none"}, {"held still too long", {500, 500}, 20, "none"},
  };
  TouchDriver finger(scene.engine);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    finger.Down({500, 500});
    for (int i = 0; i < c.frames; ++i) finger.MoveTo(c.to);
    finger.Up();
    std::string judged = "none";
    for (const auto& line : log) {
      if (line.rfind("tap", 0) == 0) judged = "tap";
      if (line.rfind("swipe", 0) == 0) judged = "swipe";
    }
    EXPECT_EQ(judged, c.judged);
  }
  log.clear();
  finger.Down({500, 500});
  finger.Cancel();  // taken away: up, no tap
  EXPECT_EQ(log, (std::vector<std::string>{"down 0", "gesture 0", "up 0"}));
}

TEST_F(GestureLog, GestureCarriesEveryFingerOnTheScreenInTheOrderTheyWentDown) {
  TouchDriver first(scene.engine, 3), second(scene.engine, 1);
  first.QueueDown({500, 500});
  second.QueueDown({50, 50});
  scene.engine.Tick();
  EXPECT_EQ(log, (std::vector<std::string>{"down 3", "down 1 over started-over", "gesture 3 1!"}));
  log.clear();
  second.QueueMoveTo({600, 600});
  first.QueueMoveTo({510, 500});
  scene.engine.Tick();
  EXPECT_EQ(log, (std::vector<std::string>{"gesture 3 1"}));
  auto fingers = Gestures::Fingers();
  ASSERT_EQ(fingers.size(), 2u);
  EXPECT_EQ(fingers[0]->screenDelta(), (Vector2{10, 0}));
  log.clear();
  first.Up();
  EXPECT_EQ(log.back(), "gesture 1");
  second.Up();
  EXPECT_TRUE(Gestures::Fingers().empty());
}

TEST_F(GestureLog, FailingSubscriberIsLoggedAndUnsubscribedOnesHearNothing) {
  auto token =
      Gestures::OnFingerDown().Add([](const FingerPtr&) { throw std::runtime_error("subscriber failed"); });
  engine::ConsoleCapture console(false);
  TouchDriver finger(scene.engine);
  finger.Tap({500, 500});
  EXPECT_TRUE(console.Contains(engine::LogType::Exception, "subscriber failed"));
  // The thrower came last to the down event; everyone else heard every event.
  EXPECT_EQ(log, (std::vector<std::string>{"down 0", "gesture 0", "tap 0", "up 0"}));
  EXPECT_TRUE(Gestures::OnFingerDown().Remove(token));
  Gestures::ResetForTests();
  log.clear();
  finger.Tap({500, 500});
  EXPECT_TRUE(log.empty());
}

// A component that leaves the tap event when it is disabled, as scene code does.
class TapListener : public engine::Component {
 public:
  int taps = 0;
  void OnEnable() override {
    token_ = Gestures::OnFingerTap().Add([this](const FingerPtr&) { ++taps; });
  }
  void OnDisable() override { Gestures::OnFingerTap().Remove(token_); }
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  engine::EventToken token_ = 0;
};

TEST(GestureLogEngines, ASubscriberLeavingWhileTheEngineIsDestroyedDoesNotKeepTheNextEngineUnhooked) {
  for (int round = 0; round < 3; ++round) {
    auto engine = std::make_unique<engine::Engine>(engine::EngineOptions().WithVirtualClock(true));
    auto* listener = engine::GameObject::Create("Listener")->AddComponent<TapListener>();
    TouchDriver(*engine).Tap({500, 500});
    EXPECT_EQ(listener->taps, 1) << "round " << round;
    engine.reset();  // the listener's OnDisable unsubscribes during the engine's destruction
  }
  Gestures::ResetForTests();
}

}  // namespace
