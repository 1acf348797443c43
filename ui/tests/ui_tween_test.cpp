// The tween wrappers through the real binding and LuaJIT on the engine's
// virtual clock: callback registration and the completion chain, sequence
// time lines, the forms of the settings, errors raised to the script, killed
// tweens, and Lua references released as tweens die.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/lua/register.h"
#include "fixtures/lua_chunk.h"
#include "lua/lua.h"
#include "tween/tween.h"
#include "ui/register.h"

namespace {

// Runs Lua chunks against the tween wrappers and checks the outcome through word lists kept in
// Lua, through the library tweens in made_, and through value_. Test.Float is the source of the
// tweens: each one it makes drives the same value_ and is stored in made_ in creation order, so
// tests find their tweens by index. The constructor starts the library and registers the APIs
// before the helper chunk runs; tests then build tweens in Lua and advance the clock with Frames.
class UiTween : public testing::Test {
 protected:
  UiTween() {
    tween::Tween::Init();
    engine::RegisterLuaApi(state_);
    ZuFramework::UIKit::RegisterLuaApi(state_);
    // Test.Float(end, duration): a linear library tween of a host float.
    lua::RegisterFunction(state_, "Test.Float", [this](float end, float duration) {
      auto t =
          tween::Tween::To<float>([this] { return value_; }, [this](float v) { value_ = v; }, end, duration);
      t->SetEase(tween::Ease::Linear);
      // Holding a reference here lets the tests read a tween's settings from C++ whatever the
      // script does with its wrapper. It also keeps the tween alive, which matters when a test
      // counts what is released.
      made_.push_back(t);
      return tween::TweenPtr(t);
    });
    // note returns a closure that appends its word to a named list; logged joins that list with
    // commas and gives an empty string for a list that was never written. The order of the words
    // is therefore the order of the calls.
    Run(R"(
      logs = {}
      function note(list, word)
        logs[list] = logs[list] or {}
        return function() table.insert(logs[list], word) end
      end
      function logged(list) return table.concat(logs[list] or {}, ",") end
    )");
  }
  ~UiTween() override {
    // Tweens can still hold Lua callbacks, so they are dropped while the Lua state they belong to
    // exists.
    tween::Tween::ResetForTests();
    state_.Dispose();
  }

  std::string Run(const std::string& chunk) { return fixtures::RunChunk(state_, chunk); }
  std::string Value(const std::string& chunk) {
    // Wrapping the chunk in a function called at once turns several statements ending in return
    // into one expression that can be read as text.
    return fixtures::LuaText(state_, "(function() " + chunk + " end)()");
  }
  std::string Log(const std::string& list) { return Value("return logged('" + list + "')"); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Tick(0.25);
  }

  engine::ConsoleCapture console_{false};
  engine::Engine engine_{engine::EngineOptions().WithVirtualClock(true)};
  lua::LuaState state_;
  float value_ = 0;
  std::vector<std::shared_ptr<tween::ValueTween>> made_;
};

TEST_F(UiTween, CompletionCallbacksChainAndReplace) {
  ASSERT_EQ(Run(R"(
    local T = ZuFramework.Tweener
    T.New(Test.Float(1, 0.5)):OnComplete(note("chain", "A")):AddOnComplete(note("chain", "B"))
        :AddOnComplete(note("chain", "C"))
    T.New(Test.Float(1, 0.5)):OnComplete(note("replaced", "A")):AddOnComplete(note("replaced", "B"))
        :OnComplete(note("replaced", "D"))
    T.New(Test.Float(1, 0.5)):OnComplete(note("twice", "A")):OnComplete(note("twice", "B"))
    T.New(Test.Float(1, 0.5)):AddOnComplete(note("added", "B"))
    T.New(Test.Float(1, 0.5)):OnComplete(nil):OnUpdate(function() end):AddOnComplete(nil)
        :OnKill(note("empty", "killed"))
  )"),
            "");
  // A half-second tween needs three frames, its start and two quarter steps; the fourth leaves
  // room for it to be killed and removed.
  Frames(4);
  EXPECT_EQ(Log("chain"), "A,B,C");
  // OnComplete replaces the whole chain, callbacks appended with AddOnComplete included, so A and
  // B are both gone.
  EXPECT_EQ(Log("replaced"), "D");
  EXPECT_EQ(Log("twice"), "B");
  EXPECT_EQ(Log("added"), "B");
  // Nil callbacks are accepted and simply add nothing. The kill callback still fires, because a
  // tween that completes is killed by default.
  EXPECT_EQ(Log("empty"), "killed");
  EXPECT_EQ(tween::Tween::ActiveCount(), 0);
  EXPECT_EQ(console_.Count(engine::LogType::Exception), 0u);
}

TEST_F(UiTween, SettingsPassThroughAndChainOnTheSameWrapper) {
  ASSERT_EQ(Run(R"(
    local t = ZuFramework.Tweener.New(Test.Float(1, 1))
    assert(rawequal(t:SetLoops(3), t) and rawequal(t:SetDelay(0.5):SetAutoKill(false), t))
    assert(t:Duration(true) == 3 and t:Duration(false) == 1 and t:IsPlaying())
    ZuFramework.Tweener.New(Test.Float(1, 1)):SetLoops(3, Tween.LoopType.Yoyo):SetEase(Tween.Ease.OutBounce)
    ZuFramework.Tween.New(Test.Float(1, 1)):SetEase(99):SetLoops(-1):SetAutoKill()
    local c = ZuFramework.Tween.New(Test.Float(1, 1)):SetCurve(Engine.AnimationCurve.Linear(0, 1, 1, 0))
    c.timeScale = 2
    assert(c.timeScale == 2)
    assert(Tween.Ease.Unset == 0 and Tween.Ease.InOutBounce == 31 and Tween.Ease.INTERNAL_Custom == 37)
    assert(Tween.LoopType.Incremental == 2 and Tween.RotateMode.LocalAxisAdd == 3)
    assert(Tween.PathType.CatmullRom == 1 and Tween.PathMode.Full3D == 1)
    assert(Tween.RotateMode.FastBeyond360 == 1 and Tween.PathType.Linear == nil)
  )"),
            "");
  // One entry for each Test.Float call, in script order. The script's Duration(true) counts the
  // loops but not the delay: 3 loops of 1 second give 3, not 3.5.
  ASSERT_EQ(made_.size(), 4u);
  EXPECT_EQ(made_[0]->loops(), 3);
  // SetLoops with a count alone leaves the loop type at Restart.
  EXPECT_EQ(made_[0]->loopType(), tween::LoopType::Restart);
  EXPECT_EQ(made_[0]->delay(), 0.5f);
  EXPECT_FALSE(made_[0]->autoKill());
  EXPECT_EQ(made_[1]->loopType(), tween::LoopType::Yoyo);
  EXPECT_EQ(made_[1]->ease(), tween::Ease::OutBounce);
  EXPECT_EQ(static_cast<std::uint32_t>(made_[2]->ease()), 99u);  // unchecked; runs the default ease
  EXPECT_EQ(made_[2]->loops(), -1);
  // SetAutoKill without an argument turns it on.
  EXPECT_TRUE(made_[2]->autoKill());
  EXPECT_EQ(made_[3]->ease(), tween::Ease::INTERNAL_Custom);
  EXPECT_EQ(made_[3]->timeScale(), 2);
}

TEST_F(UiTween, SequenceCallbacksFireAtTheirPlaceOnTheTimeLine) {
  ASSERT_EQ(Run(R"(
    local function at(name) return function() times[name] = Engine.Time.time end end
    times = {}
    ZuFramework.Sequence.New():AppendInterval(1):AppendCallback(at("interval"))
    local inserted = ZuFramework.Tweener.New(Test.Float(1, 1)):OnStart(at("tween"))
    ZuFramework.Sequence.New():Insert(0.5, inserted):InsertCallback(0.5, at("callback"))
  )"),
            "");
  Frames(1);  // the sequences start
  // Taken after the frame in which the sequences start, so this is position 0 on both time lines.
  // Frames of 0.25 are exact in binary, which allows the differences below to be compared without
  // a tolerance.
  const double start = engine_.time();
  Frames(8);
  EXPECT_EQ(std::stod(Value("return times.interval")) - start, 1.0);
  EXPECT_EQ(std::stod(Value("return times.callback")) - start, 0.5);
  EXPECT_EQ(std::stod(Value("return times.tween")) - start, 0.5);
}

TEST_F(UiTween, ErrorsRaisedToTheScript) {
  ASSERT_EQ(Run("seq = ZuFramework.Sequence.New(); tw = ZuFramework.Tweener.New(Test.Float(1, 1))"), "");
  struct Case {
    const char* chunk;
    const char* error;
  };
  // The first two pass a nil tween to a valid sequence. The next three wrap the wrong kind, a
  // sequence in a Tweener or a tweener in a Sequence, which leaves the wrapper's typed field nil.
  // The last wraps nil itself.
  const Case cases[] = {
      {"seq:Append(nil)", "Sequence.Append: the tween is nil"},
      {"seq:Insert(0.5, nil)", "Sequence.Insert: the tween is nil"},
      {"ZuFramework.Tweener.New(seq:GetTween()):From()", "From: no tween"},
      {"ZuFramework.Sequence.New(tw:GetTween()):AppendInterval(1)", "AppendInterval: no tween"},
      {"ZuFramework.Sequence.New(tw:GetTween()):Append(tw)", "Append: no tween"},
      {"ZuFramework.Tween.New(nil):Play()", "Play: no tween"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(Run(c.chunk).find(c.error), std::string::npos) << c.chunk << ": " << Run(c.chunk);
  }
  // The failed Append and Insert left nothing behind in the sequence, so it is still empty.
  EXPECT_EQ(Value("return seq:Duration(true)"), "0");
  EXPECT_EQ(Value("return seq.sequence ~= nil and tw.tweener ~= nil"), "true");
  EXPECT_EQ(Value("return ZuFramework.Tweener.New(seq:GetTween()).tweener"), "nil");
}

TEST_F(UiTween, LuaErrorInACallbackIsLoggedAndTheTweenGoesOn) {
  ASSERT_EQ(Run(R"(
    ZuFramework.Tweener.New(Test.Float(1, 0.5)):OnUpdate(function() error("boom in update") end)
        :OnComplete(note("done", "complete"))
  )"),
            "");
  Frames(3);
  EXPECT_EQ(Log("done"), "complete");
  EXPECT_EQ(value_, 1);
  // The update callback runs in three frames, at 0, 0.25 and 0.5 seconds, and its error is logged
  // once for each.
  EXPECT_EQ(console_.Count(engine::LogType::Exception), 3u);
  EXPECT_TRUE(console_.Contains(engine::LogType::Exception, "boom in update"));
}

TEST_F(UiTween, KilledTweenAnswersAsDeadThroughTheWrapper) {
  // The tween is killed before its first frame. Later calls through the wrapper change nothing and
  // still return the wrapper, so the chain in the script does not break.
  ASSERT_EQ(Run(R"(
    local t = ZuFramework.Tweener.New(Test.Float(1, 1)):OnKill(note("k", "killed"))
    t:Kill()
    assert(rawequal(t:Play(), t))
    t:OnComplete(note("k", "late")):Restart():Complete(true):Kill(true)
    assert(not t:IsPlaying() and not t:IsComplete() and t:Duration(true) == 0 and t:CompletedLoops() == 0)
  )"),
            "");
  Frames(6);
  EXPECT_EQ(Log("k"), "killed");
  // No update ran before the kill, and Complete on the dead tween did not write the end value of
  // 1.
  EXPECT_EQ(value_, 0);
}

TEST_F(UiTween, LuaRegistryDoesNotGrowOverCreateKillCycles) {
  // Collects garbage first, so that only references still held are counted among the registry
  // entries.
  const char* count = R"(
    collectgarbage("collect")
    local n = 0
    for _ in pairs(debug.getregistry()) do n = n + 1 end
    return n
  )";
  const int before = std::stoi(Value(count));
  ASSERT_EQ(Run(R"(
    for i = 1, 10000 do
      local s = ZuFramework.Sequence.New()
      s:OnComplete(function() end):AddOnComplete(function() end):InsertCallback(0.5, function() end)
      local t = ZuFramework.Tweener.New(Test.Float(1, 1)):OnUpdate(function() end)
      s:Append(t)
      s:Kill()
    end
  )"),
            "");
  // The host's own references go first; otherwise the 10000 tweens would stay alive with their
  // callbacks.
  made_.clear();
  Frames(1);
  const int after = std::stoi(Value(count));
  // Each cycle registers four Lua functions, so one leaked reference per cycle would add 10000
  // entries. The allowance of 8 absorbs small one-time growth.
  EXPECT_LE(after - before, 8) << before << " -> " << after;
}

}  // namespace
