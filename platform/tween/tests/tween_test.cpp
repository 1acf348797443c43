// The tween library on the engine's virtual clock: eases, loops, delays and
// the controls, the callbacks and their order, sequences, failures inside
// callbacks, getters and setters, and killed tweens.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "tween/tween.h"

namespace {

using tween::Ease;
using tween::LoopType;
using tween::Tween;

// ---- Eases

TEST(Eases, EndsMidpointsAndTheDefault) {
  // The ends are compared exactly, not within a tolerance, so that a finished tween lands on its
  // end value without a rounding error.
  for (std::uint32_t id = 1; id <= 36; ++id) {
    const auto ease = static_cast<Ease>(id);
    EXPECT_EQ(tween::EaseValue(ease, 0), 0) << tween::EaseNames()[id];
    EXPECT_EQ(tween::EaseValue(ease, 1), 1) << tween::EaseNames()[id];
  }
  // Every third id from 4 to 31, ten eases in all, is half way at half time.
  for (std::uint32_t id = 4; id <= 31; id += 3) {
    EXPECT_NEAR(tween::EaseValue(static_cast<Ease>(id), 0.5), 0.5, 1e-12) << tween::EaseNames()[id];
  }
  EXPECT_NEAR(tween::EaseValue(Ease::InOutFlash, 0.5), 0.5, 1e-12);

  // Midpoints tell the families and their directions apart.
  struct Case {
    Ease ease;
    double half;
  };
  // Each value is the ease's formula at 0.5. InQuad is 0.5 squared, and OutQuad mirrors it as 1 -
  // 0.25. InExpo is 2 to the power -5, or 0.03125. InBack is 0.25 * (1.35079 - 1.70158), about
  // -0.088: it first moves away from the end, and OutBack passes the end by the same amount.
  // OutElastic comes to 1 + 0.03125 * 0.5, since its sine is 0.5 there.
  const Case cases[] = {
      {Ease::Linear, 0.5},
      {Ease::InQuad, 0.25},
      {Ease::OutQuad, 0.75},
      {Ease::InCubic, 0.125},
      {Ease::OutCubic, 0.875},
      {Ease::InQuart, 0.0625},
      {Ease::OutQuart, 0.9375},
      {Ease::InQuint, 0.03125},
      {Ease::OutQuint, 0.96875},
      {Ease::InSine, 1 - std::sqrt(0.5)},
      {Ease::OutSine, std::sqrt(0.5)},
      {Ease::InExpo, 0.03125},
      {Ease::OutExpo, 0.96875},
      {Ease::InCirc, 1 - std::sqrt(0.75)},
      {Ease::OutCirc, std::sqrt(0.75)},
      {Ease::InBack, 0.25 * (2.70158 * 0.5 - 1.70158)},
      {Ease::OutBack, 1 - 0.25 * (2.70158 * 0.5 - 1.70158)},
      {Ease::OutBounce, 0.765625},
      {Ease::InBounce, 0.234375},
      {Ease::OutElastic, 1 + std::exp2(-5) * std::sin((0.5 - 0.075) * 2 * M_PI / 0.3)},
      {Ease::INTERNAL_Zero, 1},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(tween::EaseValue(c.ease, 0.5), c.half, 1e-12) << tween::EaseNames()[static_cast<int>(c.ease)];
  }
  // Tighter than the 1e-12 of the loop above: this one allows only a few units in the last place.
  EXPECT_DOUBLE_EQ(tween::EaseValue(Ease::OutBounce, 0.5), 0.765625);

  // Unset, ids past the table and a curve ease without a curve: the default.
  for (auto id : {0u, 38u, 1000u, 0xFFFFFFFFu, 37u}) {
    // 0.75 is what OutQuad gives in the table above. The ids cover 0, the first one past the
    // names, far larger ones, and 37, which is INTERNAL_Custom called without its curve.
    EXPECT_EQ(tween::EaseValue(static_cast<Ease>(id), 0.5), 0.75) << id;
  }
  // The curve climbs from 0 to 2, so half time gives 1: a curve's value is used as it is, not
  // scaled to end on 1.
  const auto curve = engine::AnimationCurve::Linear(0, 0, 1, 2);
  EXPECT_FLOAT_EQ(tween::EaseValue(Ease::INTERNAL_Custom, 0.5, &curve), 1);

  EXPECT_EQ(Tween::EasedValue(0, 10, 0.25f, Ease::Linear), 2.5f);
  EXPECT_EQ(Tween::EasedValue(0, 10, 1.5f, Ease::OutBounce), 10);  // clamped
  EXPECT_EQ(tween::EaseNames()[30], "OutBounce");
  EXPECT_EQ(tween::EaseNames()[37], "INTERNAL_Custom");
}

// ---- The frame hook

TEST(TweenHook, InitOrTheFirstTweenHooksEachEngine) {
  engine::ConsoleCapture quiet(false);
  {
    engine::Engine first;
    Tween::Init();
    EXPECT_TRUE(Tween::hooked());
  }
  EXPECT_FALSE(Tween::hooked());  // the frame step ended with its engine
  engine::Engine second;
  float value = 0;
  // Init is not called for the second engine, so making the tween has to hook it.
  Tween::To<float>([&] { return value; }, [&](float v) { value = v; }, 1, 1)->SetEase(Ease::Linear);
  EXPECT_TRUE(Tween::hooked());
  // The first tick only starts the tween at 0; the second moves it by 0.25 of its second.
  second.Tick(0.25);
  second.Tick(0.25);
  EXPECT_EQ(value, 0.25f);
  // The registry is a static and outlives this test, while the tween refers to the local value, so
  // it has to be dropped before value goes out of scope.
  Tween::ResetForTests();
  EXPECT_FALSE(Tween::hooked());
}

// ---- Tweens on the engine's frame

class TweenTest : public ::testing::Test {
 protected:
  // The fixture's engine_ already exists here, which matters because hooking does nothing without
  // a current engine.
  void SetUp() override { Tween::Init(); }
  // The tweens' functions capture the fixture, so they are dropped while it still exists, and no
  // tween is carried into the next test.
  void TearDown() override { Tween::ResetForTests(); }

  // Frames of exact binary length, so that positions add up exactly.
  void Frames(int n, double dt = 0.25) {
    // A new tween's first frame only shows its start, so n frames move it by n - 1 steps: after
    // Frames(3) a one-second tween stands at 0.5. The frame counts in the tests below build on
    // this.
    for (int i = 0; i < n; ++i) engine_.Tick(dt);
  }

  // A linear float tween from 0 that records what it writes.
  std::shared_ptr<tween::ValueTween> Recorded(float end, float duration) {
    // The getter makes the start whatever value_ holds when the motion begins, so tests that reuse
    // value_ set it first. All tweens made here share value_ and trace_, and two running at once
    // mix their writes.
    auto t = Tween::To<float>([this] { return value_; }, [this](float v) { trace_.push_back(value_ = v); },
                              end, duration);
    t->SetEase(Ease::Linear);
    return t;
  }

  // A callback that appends a word to the log.
  tween::Callback Note(std::string word) {
    // The word is captured by value because the callback runs long after this call has returned.
    return [this, word] { log_.push_back(word); };
  }

  engine::ConsoleCapture console_{false};
  engine::Engine engine_{engine::EngineOptions().WithVirtualClock(true)};
  float value_ = 0;
  std::vector<float> trace_;
  std::vector<std::string> log_;
};

TEST_F(TweenTest, RunsBetweenUpdateAndLateUpdateFromTheUpdateAfterItWasMade) {
  struct Probe : engine::Component {
    void Update() override { inUpdate = *value; }
    void LateUpdate() override { inLateUpdate = *value; }
    float* value = nullptr;
    // -1 is a value the tween does not write, so a probe that was never called would show.
    float inUpdate = -1, inLateUpdate = -1;
  };
  auto* probe = engine::GameObject::Create("Probe")->AddComponent<Probe>();
  probe->value = &value_;
  EXPECT_TRUE(Tween::hooked());  // Init hooked the update before any tween

  Recorded(1, 1);
  Frames(1);  // the first update starts it at its beginning
  EXPECT_EQ(trace_, (std::vector<float>{0}));
  Frames(1);
  // In the second frame Update still reads the 0 of the frame before. The tween then writes 0.25,
  // which LateUpdate already sees.
  EXPECT_EQ(probe->inUpdate, 0);
  EXPECT_EQ(probe->inLateUpdate, 0.25f);

  // Game time times the tween's own time scale.
  engine_.SetTimeScale(2);
  auto fast =
      Tween::To<float>([] { return 0.f; }, [this](float v) { log_.push_back(std::to_string(v)); }, 1, 1);
  // A frame of 0.25 s counts as 0.25 * 2 * 0.25 = 0.125 s for this tween.
  fast->SetEase(Ease::Linear).SetTimeScale(0.25f);
  Frames(2);
  EXPECT_EQ(log_, (std::vector<std::string>{"0.000000", "0.125000"}));
}

TEST_F(TweenTest, LoopTypesTraceThreeLoops) {
  struct Case {
    LoopType type;
    std::vector<float> trace;
  };
  // Each trace has 13 writes: the start and 12 steps of 0.25. At the end of a loop only the end
  // value is written, so Restart goes from 1 to .25 without showing 0 again. Incremental begins
  // each loop where the last one ended.
  const Case cases[] = {
      {LoopType::Restart, {0, .25f, .5f, .75f, 1, .25f, .5f, .75f, 1, .25f, .5f, .75f, 1}},
      {LoopType::Yoyo, {0, .25f, .5f, .75f, 1, .75f, .5f, .25f, 0, .25f, .5f, .75f, 1}},
      {LoopType::Incremental, {0, .25f, .5f, .75f, 1, 1.25f, 1.5f, 1.75f, 2, 2.25f, 2.5f, 2.75f, 3}},
  };
  for (const auto& c : cases) {
    value_ = 0;
    trace_.clear();
    int steps = 0;
    auto t = Recorded(1, 1);
    // Without auto-kill the tween can still be asked about its loops afterwards; a killed one
    // would answer 0 loops and not complete. It stays in the registry for the next cases, but
    // being complete it writes nothing there.
    t->SetLoops(3, c.type).SetAutoKill(false).OnStepComplete([&] { ++steps; });
    EXPECT_EQ(t->Duration(true), 3 * t->Duration(false));
    EXPECT_EQ(t->Duration(false), 1);
    // Two frames more than the 13 that the trace needs, which shows that a completed tween stops
    // writing.
    Frames(15);
    EXPECT_EQ(trace_, c.trace) << static_cast<int>(c.type);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(t->CompletedLoops(), 3);
    EXPECT_TRUE(t->IsComplete());
    EXPECT_FALSE(t->IsPlaying());
  }
}

TEST_F(TweenTest, LoopCountsAndEndlessLoops) {
  auto endless = Recorded(1, 1);
  endless->SetLoops(-1).SetAutoKill(false);
  EXPECT_EQ(endless->loops(), -1);
  EXPECT_EQ(endless->Duration(true), std::numeric_limits<float>::infinity());
  auto once = Recorded(1, 1);
  once->SetLoops(0);
  EXPECT_EQ(once->Duration(true), 1);
  // Any negative count reads back as -1. This tween is endless too and stays with the registry, so
  // it goes on writing value_ next to the one under test.
  EXPECT_EQ(Recorded(1, 1)->SetLoops(-7).loops(), -1);

  once->Kill();
  // One frame to start, 20 quarters for five loops, and two more to stand in the middle of the
  // sixth.
  Frames(1 + 4 * 5 + 2);  // five loops and a half
  EXPECT_TRUE(endless->IsPlaying());
  EXPECT_EQ(endless->CompletedLoops(), 5);
  // Complete ends an endless tween at the end of its current loop.
  endless->Complete();
  EXPECT_EQ(value_, 1);
  EXPECT_EQ(endless->CompletedLoops(), 6);
  EXPECT_TRUE(endless->IsComplete());
}

TEST_F(TweenTest, RestartKeepsTheDelayAndRewindGoesBeforeIt) {
  auto t = Recorded(1, 1);
  t->SetDelay(0.5f).OnRewind(Note("rewind")).OnPlay(Note("play"));
  // The start value is not written until the delay is over, so three frames leave a single 0 in
  // the trace.
  Frames(1 + 2);  // start, then the delay
  EXPECT_EQ(trace_, (std::vector<float>{0}));
  Frames(2);
  EXPECT_EQ(value_, 0.5f);

  t->Restart();  // back to the start value, the delay again
  EXPECT_EQ(value_, 0);
  trace_.clear();
  // A restarted tween needs no extra starting frame: two frames cover the 0.5 s delay and the
  // third already moves it.
  Frames(2);
  EXPECT_EQ(trace_, (std::vector<float>{0}));  // the delay's end
  Frames(1);
  EXPECT_EQ(value_, 0.25f);
  EXPECT_EQ(t->delay(), 0.5f);

  t->Rewind();  // before the delay, and paused
  EXPECT_EQ(value_, 0);
  EXPECT_FALSE(t->IsPlaying());
  trace_.clear();
  Frames(3);
  EXPECT_TRUE(trace_.empty());
  t->Play();
  Frames(2);
  EXPECT_EQ(trace_, (std::vector<float>{0}));
  Frames(1);
  EXPECT_EQ(value_, 0.25f);
  // Restart and Rewind both go back to the start, yet one rewind is logged for the two of them.
  EXPECT_EQ(log_, (std::vector<std::string>{"play", "rewind", "play"}));
}

TEST_F(TweenTest, CallbacksRunInOrderAndTheEndIsUpdateStepCompleteKill) {
  auto t = Recorded(1, 0.5f);
  t->SetLoops(2)
      .OnPlay(Note("play"))
      .OnStart(Note("start"))
      .OnUpdate(Note("update"))
      .OnStepComplete(Note("step"))
      .OnComplete(Note("complete"))
      .OnKill(Note("kill"));
  // The updates fall at 0, 0.25, 0.5, 0.75 and 1 s. The steps come at 0.5 and 1, and the last
  // update also completes and kills the tween, so the sixth frame adds nothing.
  Frames(6);
  EXPECT_EQ(log_, (std::vector<std::string>{"play", "start", "update", "update", "update", "step", "update",
                                            "update", "step", "complete", "kill"}));
  EXPECT_FALSE(t->IsActive());
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, PauseAndPlayHoldTheTween) {
  auto t = Recorded(1, 1);
  t->OnPause(Note("pause")).OnPlay(Note("play"));
  Frames(2);
  t->Pause();
  // A second pause in the log below would mean that this call was not ignored.
  t->Pause();  // already paused: nothing
  Frames(3);
  EXPECT_EQ(value_, 0.25f);
  t->Play();
  // Playing on needs no new starting frame, so one frame takes the value from 0.25 to 0.5.
  Frames(1);
  EXPECT_EQ(value_, 0.5f);
  EXPECT_EQ(log_, (std::vector<std::string>{"play", "pause", "play"}));
}

TEST_F(TweenTest, ZeroOrNegativeDurationCompletesAtTheFirstUpdateWithItsCallbacks) {
  // A negative duration is treated as 0. Even then nothing happens in the creating call: the end
  // value and the callbacks come with the first update.
  for (float duration : {0.f, -1.f}) {
    log_.clear();
    value_ = 0;
    auto t = Recorded(7, duration);
    t->OnStart(Note("start")).OnUpdate(Note("update")).OnComplete(Note("complete")).OnKill(Note("kill"));
    EXPECT_EQ(t->Duration(), 0);
    EXPECT_TRUE(log_.empty());
    Frames(1);
    EXPECT_EQ(value_, 7);
    EXPECT_EQ(log_, (std::vector<std::string>{"start", "update", "complete", "kill"}));
  }
  // After a delay, when the delay is over.
  auto delayed = Recorded(3, 0);
  delayed->SetDelay(0.5f);
  // One frame to start and 0.25 s of the delay; the third frame reaches 0.5 s and completes the
  // tween at once.
  Frames(2);
  EXPECT_TRUE(delayed->IsActive());
  Frames(1);
  EXPECT_FALSE(delayed->IsActive());
  EXPECT_EQ(value_, 3);
}

TEST_F(TweenTest, SettingsInTheCreatingCallApplyBeforeTheStart) {
  auto t = Tween::To<float>([this] { return value_; }, [this](float v) { value_ = v; }, 1, 1);
  value_ = 0.5f;  // the start is read when the motion begins, not when it is made
  t->SetEase(Ease::InQuad).SetDelay(0.25f);
  Frames(2);
  EXPECT_EQ(value_, 0.5f);
  Frames(2);
  // Half way, InQuad gives 0.25 of the distance from 0.5 to 1, which is 0.625. A start read at
  // creation would have been 0.
  EXPECT_FLOAT_EQ(value_, 0.5f + 0.5f * 0.25f);
}

TEST_F(TweenTest, ValueTypesSnappingAndFrom) {
  engine::Vector3 v3;
  engine::Color color(0, 0, 0, 0);
  double d = 0;
  Tween::To<engine::Vector3>([&] { return v3; }, [&](engine::Vector3 v) { v3 = v; }, {2, 4, -8}, 1)
      ->SetEase(Ease::Linear);
  Tween::To<engine::Color>([&] { return color; }, [&](engine::Color c) { color = c; }, {1, 0.5f, 0, 1}, 1)
      ->SetEase(Ease::Linear);
  Tween::To<double>([&] { return d; }, [&](double v) { d = v; }, 1e10, 1)->SetEase(Ease::Linear);
  // Half of the second has passed, so each value stands half way to its end.
  Frames(3);
  EXPECT_EQ(v3, engine::Vector3(1, 2, -4));
  EXPECT_EQ(color, engine::Color(0.5f, 0.25f, 0, 0.5f));
  EXPECT_EQ(d, 5e9);

  // Snapping rounds halves to even: 0.5, 1.5, 2.5, 3.5, 4.5 show as 0, 2, 2, 4, 4.
  value_ = 0.5f;
  trace_.clear();
  // Runs from 0.5 to 4.5 in four frames of one second. The rounding applies to the start and the
  // end too, so value_ finishes on 4.
  Recorded(4.5f, 4)->SetSnapping(true);
  Frames(5, 1);
  EXPECT_EQ(trace_, (std::vector<float>{0, 2, 2, 4, 4}));

  // From: the given value becomes the start, at once; the current one the end.
  value_ = 5;
  trace_.clear();
  auto from = Recorded(1, 1);
  from->From();
  EXPECT_TRUE(from->isFrom());
  EXPECT_EQ(value_, 1);
  Frames(5);
  // The first 1 is written by From itself and the second by the first update; then come four steps
  // of 1 up to the old value 5.
  EXPECT_EQ(trace_, (std::vector<float>{1, 1, 2, 3, 4, 5}));
  from->From();  // after the start: nothing
  EXPECT_EQ(value_, 5);
}

TEST_F(TweenTest, CurveEase) {
  auto t = Recorded(10, 1);
  t->SetCurve(engine::AnimationCurve::Linear(0, 1, 1, 0));  // runs backwards
  EXPECT_EQ(t->ease(), Ease::INTERNAL_Custom);
  Frames(2);
  // At a quarter of the time the curve stands at 0.75, so the value is 7.5 on its way down from 10
  // to 0.
  EXPECT_FLOAT_EQ(value_, 7.5f);
}

TEST_F(TweenTest, ThrowingCallbackAndSetterAreLoggedWhileTheOthersFinish) {
  std::vector<float> values(99, 0);
  for (auto& v : values) {
    // Each tween refers to its own element, so the vector must not grow while they run.
    Tween::To<float>([&v] { return v; }, [&v](float x) { v = x; }, 1, 1);
  }
  float loud = 0;
  auto throwingCallback = Tween::To<float>([&] { return loud; }, [&](float x) { loud = x; }, 1, 1);
  throwingCallback->OnUpdate([] { throw std::runtime_error("update callback failed"); });
  throwingCallback->OnComplete(Note("loud complete"));
  auto throwingSetter = Tween::To<float>([] { return 0.f; },
                                         [](float x) {
                                           // The start at 0 passes. The setter throws half way at
                                           // the latest, where the default ease gives 0.75.
                                           if (x > 0.4f) throw std::runtime_error("setter failed");
                                         },
                                         1, 1);
  throwingSetter->OnKill(Note("setter killed")).OnComplete(Note("setter complete"));

  Frames(6);
  for (float v : values) EXPECT_EQ(v, 1);
  EXPECT_EQ(loud, 1);
  // A throwing setter kills its tween without completing it. A throwing callback is only logged,
  // and its tween runs on to its end.
  EXPECT_EQ(log_, (std::vector<std::string>{"setter killed", "loud complete"}));
  EXPECT_FALSE(throwingSetter->IsActive());
  EXPECT_EQ(Tween::ActiveCount(), 0);
  EXPECT_EQ(console_.Count(engine::LogType::Exception), 5u + 1u);  // five updates of one, the setter once
  EXPECT_TRUE(console_.Contains(engine::LogType::Exception, "std::runtime_error: update callback failed"));
  EXPECT_TRUE(console_.Contains(engine::LogType::Exception, "std::runtime_error: setter failed"));
}

TEST_F(TweenTest, ACallbackKillsAnotherTweenAndItselfAndMakesANewOne) {
  auto other = Recorded(1, 1);
  other->OnKill(Note("other killed")).OnComplete(Note("other complete"));
  std::shared_ptr<tween::ValueTween> made;
  // Weak, because the tween stores the callback that uses it: a shared pointer there would keep
  // the tween alive for good.
  std::weak_ptr<tween::TweenBase> self;
  auto killer = Tween::To<float>([] { return 0.f; }, [](float) {}, 1, 1);
  self = killer;
  // The callback goes on using its captures after killing its own tween. That works because the
  // drop waits until the dispatch is over.
  killer->OnUpdate([&, this] {
    if (log_.empty()) {
      log_.push_back("killing");
      other->Kill();
      self.lock()->Kill();
      made = Recorded(1, 1);  // starts at the next update
      made->OnStart(Note("made started"));
    }
  });
  killer->OnKill(Note("killer killed")).OnComplete(Note("killer complete"));
  killer.reset();  // only the library holds it now
  Frames(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"killing", "other killed", "killer killed"}));
  EXPECT_TRUE(self.expired());  // dropped after the update
  Frames(6);
  EXPECT_EQ(log_.back(), "made started");
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, ReplacingTheRunningCallbackIsSafe) {
  auto t = Recorded(1, 1);
  int first = 0, second = 0;
  std::string big(64, 'x');  // a capture too large for std::function's own storage
  // The raw pointer shadows the shared one, so that the tween does not own itself through its
  // callback.
  t->OnUpdate([&, t = t.get(), big] {
    ++first;
    // The replaced function is buried rather than destroyed, since it is still running. The new
    // one takes over at the next update, so three frames give 1 and 2.
    t->OnUpdate([&, big] { ++second; });
    EXPECT_EQ(big.size(), 64u);  // this function's captures are still there
  });
  Frames(3);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST_F(TweenTest, KilledTweenAnswersAsDead) {
  auto t = Recorded(1, 1);
  t->SetLoops(3).OnKill(Note("kill"));
  Frames(3);
  t->Kill();
  // The second kill does nothing, so the log at the end holds a single "kill".
  t->Kill();
  EXPECT_FALSE(t->IsActive());
  EXPECT_FALSE(t->IsPlaying());
  EXPECT_FALSE(t->IsComplete());
  EXPECT_EQ(t->Duration(), 0);
  EXPECT_EQ(t->Duration(false), 0);
  EXPECT_EQ(t->CompletedLoops(), 0);
  EXPECT_EQ(t->timeScale(), 0);
  // Setters on a killed tween are ignored but still return it, so that a chain like this one goes
  // on.
  t->OnComplete(Note("late complete")).SetDelay(3).SetLoops(5);
  EXPECT_FALSE(t->onComplete());
  EXPECT_EQ(t->delay(), 0);
  const auto before = trace_;
  t->Play();
  t->Restart();
  t->Rewind();
  t->Complete(true);
  Frames(8);
  // Killing leaves the value where it was, and none of the controls above writes it again.
  EXPECT_EQ(trace_, before);
  EXPECT_EQ(log_, (std::vector<std::string>{"kill"}));
}

TEST_F(TweenTest, KillCompletingFirstAndCompleteWithCallbacks) {
  auto t = Recorded(1, 1);
  t->SetLoops(2)
      .OnStepComplete(Note("step"))
      .OnUpdate(Note("update"))
      .OnComplete(Note("complete"))
      .OnKill(Note("kill"));
  Frames(2);
  log_.clear();
  t->Kill(true);  // plain completion: no update or step callbacks
  EXPECT_EQ(value_, 1);
  EXPECT_EQ(log_, (std::vector<std::string>{"complete", "kill"}));

  value_ = 0;
  auto u = Recorded(1, 1);
  u->SetLoops(2).SetAutoKill(false).OnStepComplete(Note("step")).OnComplete(Note("complete"));
  log_.clear();
  Frames(2);
  u->Complete(true);
  // Called in the first of two loops, Complete(true) reports the ends of both before the
  // completion. Kill(true) above reported none.
  EXPECT_EQ(log_, (std::vector<std::string>{"step", "step", "complete"}));
  EXPECT_TRUE(u->IsActive());
  EXPECT_TRUE(u->IsComplete());
  u->Restart();  // a completed tween plays again
  Frames(1);
  EXPECT_EQ(value_, 0.25f);
}

// ---- Sequences

TEST_F(TweenTest, SequenceIntervalThenCallbackFiresAfterOneSecond) {
  auto s = Tween::Sequence();
  EXPECT_EQ(s->AppendInterval(1).Duration(), 1);
  s->AppendCallback([this] { log_.push_back(std::to_string(engine_.time())); });
  Frames(1);  // starts
  // Taken after the starting frame, so that the difference below is the sequence's own time: three
  // frames reach 0.75 s, the fourth 1 s.
  const double start = engine_.time();
  Frames(3);
  EXPECT_TRUE(log_.empty());
  Frames(1);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(std::stod(log_[0]) - start, 1.0);
}

TEST_F(TweenTest, SequenceInsertsAtPositionsAndRunsAppendedTweensInTurn) {
  auto s = Tween::Sequence();
  float other = 0;
  auto a = Recorded(1, 1);
  auto b = Recorded(2, 1);  // reads its start (1) when it begins
  auto c = Tween::To<float>([&] { return other; }, [&](float v) { other = v; }, 1, 0.5f);
  c->SetEase(Ease::Linear);
  // a fills 0 to 1 s, b 1 to 2 s and c 0.5 to 1 s. Inserting c does not lengthen the sequence,
  // since it ends before b. The size counts the two callbacks as well as the three tweens.
  s->Append(a).Append(b).Insert(0.5f, c).InsertCallback(0.5f, Note("half")).InsertCallback(0, Note("zero"));
  EXPECT_EQ(s->Duration(), 2);
  EXPECT_EQ(s->size(), 5u);
  EXPECT_EQ(a->parent(), s.get());
  Frames(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"zero"}));
  EXPECT_EQ(other, 0);  // c waits for 0.5 s
  Frames(1);
  EXPECT_EQ(other, 0);
  Frames(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"zero", "half"}));
  EXPECT_EQ(other, 0);
  Frames(1);
  EXPECT_EQ(other, 0.5f);
  Frames(5);
  // b shows its start when it begins.
  EXPECT_EQ(trace_, (std::vector<float>{0, .25f, .5f, .75f, 1, 1, 1.25f, 1.5f, 1.75f, 2}));
  EXPECT_EQ(other, 1);
  EXPECT_FALSE(s->IsActive());
  EXPECT_FALSE(a->IsActive());  // children die with their sequence
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, SequenceOwnDelayLoopsEaseAndTimeScale) {
  auto s = Tween::Sequence();
  auto a = Recorded(1, 1);
  // At twice the speed a frame is 0.5 s of the sequence's time: one frame for the delay and two
  // for each loop.
  s->Append(a).InsertCallback(0.5f, Note("half")).SetLoops(2, LoopType::Yoyo).SetDelay(0.5f).SetTimeScale(2);
  s->OnStepComplete(Note("step")).OnComplete(Note("complete"));
  Frames(1 + 1);  // start, the delay (at twice the speed)
  EXPECT_EQ(trace_, (std::vector<float>{0}));
  Frames(2);
  EXPECT_EQ(value_, 1);
  Frames(2);
  EXPECT_EQ(value_, 0);
  // "half" is logged twice because the second loop passes 0.5 s again on its way back.
  EXPECT_EQ(log_, (std::vector<std::string>{"half", "step", "half", "step", "complete"}));

  // The sequence's ease shapes its time line.
  trace_.clear();
  value_ = 0;
  auto eased = Tween::Sequence();
  eased->Append(Recorded(1, 1)).SetEase(Ease::InQuad);
  Frames(3);
  // The child is linear, so the squares come from the sequence: 0.25 of its time becomes 0.0625,
  // and 0.5 becomes 0.25.
  EXPECT_EQ(trace_, (std::vector<float>{0, 0.0625f, 0.25f}));
}

TEST_F(TweenTest, SequenceRestartLoopsFireTheCallbacksAtTheStartEachLoop) {
  auto s = Tween::Sequence();
  s->Append(Recorded(1, 0.5f)).InsertCallback(0, Note("start")).SetLoops(2);
  Frames(6);
  EXPECT_EQ(log_, (std::vector<std::string>{"start", "start"}));
  // Each loop jumps back to the start before it goes on.
  EXPECT_EQ(trace_, (std::vector<float>{0, 0.5f, 1, 0, 0.5f, 1}));
}

TEST_F(TweenTest, SequenceChildrenAreRunOnlyByTheirSequenceAndDieWithIt) {
  auto s = Tween::Sequence();
  auto a = Recorded(1, 1);
  a->OnKill(Note("child killed"));
  s->Append(a).OnKill(Note("sequence killed"));
  Frames(2);
  // While a tween belongs to a sequence its own controls do nothing, so the next frame moves it to
  // 0.5 as usual.
  a->Pause();
  a->Kill();
  a->Complete();
  Frames(1);
  EXPECT_EQ(value_, 0.5f);
  EXPECT_TRUE(a->IsPlaying());
  s->Kill();
  // The children are killed first, so their callbacks run before the sequence's own.
  EXPECT_EQ(log_, (std::vector<std::string>{"child killed", "sequence killed"}));
  EXPECT_FALSE(a->IsActive());
  Frames(2);
  EXPECT_EQ(value_, 0.5f);
}

TEST_F(TweenTest, SequenceRefusesWhatItCannotHold) {
  auto s = Tween::Sequence();
  auto outer = Tween::Sequence();
  outer->Append(s);
  auto placed = Recorded(1, 1);
  s->Append(placed);
  auto killed = Recorded(1, 1);
  killed->Kill();

  EXPECT_THROW(s->Append(nullptr), std::invalid_argument);
  // Five refusals, each with a warning: a killed tween, one already placed, the sequence that
  // holds s, s itself, and a negative position. The next line adds two, a negative interval and a
  // position that is not a number.
  s->Append(killed).Append(placed).Append(outer).Append(s).Insert(-1, Recorded(1, 1));
  s->AppendInterval(-2).InsertCallback(std::nanf(""), Note("never"));
  EXPECT_EQ(s->size(), 1u);
  EXPECT_EQ(s->Duration(), 1);
  EXPECT_EQ(console_.Count(engine::LogType::Warning), 7u);

  // The outer sequence's slot for s follows what s came to hold.
  Frames(2);  // begun: later placements are refused
  // s was empty when it was appended to outer, so the 1 s here comes from what was placed in it
  // later.
  EXPECT_EQ(outer->Duration(), 1);
  s->AppendInterval(1);
  EXPECT_EQ(s->Duration(), 1);
  EXPECT_EQ(console_.Count(engine::LogType::Warning), 8u);

  try {
    tween::Require<tween::TweenSequence>(nullptr, "Append");
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Append: no tween");
  }
}

TEST_F(TweenTest, SequenceCallbackKillingItsSequenceStopsIt) {
  auto s = Tween::Sequence();
  auto child = Recorded(1, 1);
  // The sequence owns this callback, so it is captured as a raw pointer; a shared one would keep
  // the sequence alive through itself.
  s->AppendCallback([&, raw = s.get()] {
     log_.push_back("kill");
     raw->Kill();
   })
      .Append(child)
      .AppendCallback(Note("never"));
  s.reset();
  child.reset();
  Frames(4);
  EXPECT_EQ(log_, (std::vector<std::string>{"kill"}));
  // The child also begins at 0 s, so it may or may not have shown its start before the kill;
  // either is accepted, but no movement.
  EXPECT_TRUE(trace_.empty() || trace_ == std::vector<float>{0});
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

}  // namespace
