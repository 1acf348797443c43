// The coin burst on the virtual clock at 60 frames a second, with a seeded
// generator and a pool of 40 coin objects, configured and started from Lua:
// coin counts, the emission rate, collecting on and off, the tween, eased
// and curved collect flights, the progress function, the thrown flight's
// limits, frame selection and configuration errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture2d.h"
#include "scene/coin_particle_animat.h"
#include "scene/tests/effects_fixture.h"

namespace ZuFramework {
namespace {

using engine::Vector3;

// Upper limit of one burst in these tests: a count above it, such as the 50 of the rate test, puts
// out 40 coins.
constexpr int kPool = 40;
constexpr int kFrames = 5;

// Puts one burst component on "Effect" and its pool of ready-made coins under "Container". Tests
// configure and start it through the Lua global fx, then read its fields directly through the fx
// member, so both must name the same component.
class CoinFly : public testing::EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    // A fixed seed makes the coins' random values repeat, so a failure in one run comes back in
    // the next.
    engine::Random::InitState(7);
    effect = engine::GameObject::Create("Effect");
    container = engine::GameObject::Create("Container");
    container->transform()->SetParent(effect->transform(), false);
    auto texture = std::make_shared<ui::Texture2D>(96, 124);
    for (int i = 0; i < kFrames; ++i)
      frames.push_back(ui::Sprite::Create(texture, {0, 0, 96, 124}, {0.5f, 0.5f}));
    for (int i = 0; i < kPool; ++i) {
      engine::GameObject* coin = engine::GameObject::Create("Coin" + std::to_string(i));
      coin->transform()->SetParent(container->transform(), false);
      ui::RectTransform::GetOrAdd(coin);
      coin->AddComponent<ui::Image>();
    }
    // The container and the frames are set straight after the component is added, with no Tick
    // between, because its Start takes the pool.
    fx = effect->AddComponent<CoinParticleAnimat>();
    fx->_coinContainer = container;
    fx->_coinFrames = frames;
    Expose("fx", fx);
    // Collects the progress words in the order they arrive. onProgress is a global so that a test
    // can drop the script's own reference and then see whether the component still holds the
    // function.
    ASSERT_EQ(Run(R"(
      heard = {}
      function onProgress(what) heard[#heard + 1] = what end
      fx:SetCallback(onProgress)
    )"),
              "");
  }
  std::string Heard() { return Eval("table.concat(heard, ',')"); }
  // Completed coins stay in the list, so this is the number put out so far, not the number still
  // in flight.
  std::size_t Emitted() const { return fx->_animatCoins.size(); }
  // True for an empty list as well, so it means something only once coins are out; a loop that
  // waits on it needs a Tick or a check of Emitted() first.
  bool AllComplete() const {
    return std::all_of(fx->_animatCoins.begin(), fx->_animatCoins.end(),
                       [](const auto& c) { return c->IsComplete; });
  }

  engine::GameObject* effect = nullptr;
  engine::GameObject* container = nullptr;
  std::vector<std::shared_ptr<ui::Sprite>> frames;
  CoinParticleAnimat* fx = nullptr;
};

// A rate of 0.5 gives the minimum of 10, a rate of 1 the maximum of 30, and a rate of 2 goes past
// the maximum to 50, of which the pool can supply 40.
TEST_F(CoinFly, TheRateChoosesTheCountAndThePoolLimitsTheEmission) {
  struct Case {
    const char* rate;
    int coinNum;
    std::size_t emitted;
  };
  for (const Case& c : {Case{"0.5", 10, 10}, Case{"1", 30, 30}, Case{"2", 50, 40}}) {
    // The same component plays all the cases, so the coins and the clock of the previous case are
    // cleared; otherwise Emitted() would count them too.
    fx->_animatCoins.clear();
    fx->_time = 0;
    ASSERT_EQ(Run(std::string("fx:SetConfig({minCoinNum = 10, maxCoinNum = 30, coinNumRate = ") + c.rate +
                  "}); fx:Play()"),
              "");
    EXPECT_EQ(fx->_coinNum, c.coinNum) << c.rate;
    // Half a second. At 220 coins a second about 110 could go out, so the count or the pool sets
    // the result, not the time.
    Frames(30);
    EXPECT_EQ(Emitted(), c.emitted) << c.rate;
  }
}

TEST_F(CoinFly, TheFirstFrameEmitsThreeCoinsAndNoObjectIsMadeOrDestroyed) {
  ASSERT_EQ(Run("fx:SetConfig({minCoinNum = 30, maxCoinNum = 30}); fx:Play()"), "");
  // Counted after Play and before the first coin goes out, so an object made or destroyed during
  // the flight would change the number.
  const std::size_t objects = scene->engine.objectCount();
  Tick();
  EXPECT_EQ(Emitted(), 3u);  // trunc(220 / 60)
  for (int i = 0; i < 120 && !AllComplete(); ++i) Tick();
  EXPECT_EQ(Emitted(), 30u);
  EXPECT_EQ(scene->engine.objectCount(), objects);
  // Flown coins remain children of the container: all 40 are still there after 30 of them were
  // used.
  EXPECT_EQ(container->transform()->childCount(), static_cast<std::size_t>(kPool));
}

TEST_F(CoinFly, WithoutConfigurationPlaySendsEndAtTheNextFrameAndReleasesTheFunction) {
  // A weak-valued table does not keep the function alive. With the global gone, the component's
  // own reference is what keeps it from being collected.
  ASSERT_EQ(Run(R"(
    weak = setmetatable({}, {__mode = "v"})
    weak[1] = onProgress
    onProgress = nil
  )"),
            "");
  Frames(3);
  EXPECT_EQ(Heard(), "");  // nothing before Play
  fx->Play();
  Tick();
  EXPECT_EQ(Heard(), "end");
  // A weak entry reads nil only after a collection has found the function unreachable, so full
  // cycles run before the check.
  Run("collectgarbage(); collectgarbage()");
  EXPECT_EQ(Eval("weak[1]"), "nil");  // released after "end"
  Frames(3);
  EXPECT_EQ(Heard(), "end");
}

// With no destination the coins are thrown rather than collected, and the function hears a single
// "end", with no "start" or "oneOver" before it.
TEST_F(CoinFly, ThrownCoinsStayAtOrUnderEndScaleAndEndHiddenPastTheBottom) {
  ASSERT_EQ(Run("fx:SetConfig({minCoinNum = 20, maxCoinNum = 20, endScale = 1.5}); fx:Play()"), "");
  // At most 10 seconds of frames: a burst that never ends fails at the check of Heard() instead of
  // hanging the test.
  for (int i = 0; i < 600 && Eval("heard[1]") != "end"; ++i) {
    Tick();
    for (const auto& coin : fx->_animatCoins) {
      ASSERT_LE(coin->Z, 1.5f);
      ASSERT_LE(coin->GoCoin->transform()->localScale().x, 1.5f);
    }
  }
  EXPECT_EQ(Heard(), "end");
  for (const auto& coin : fx->_animatCoins) {
    EXPECT_TRUE(coin->IsComplete);
    EXPECT_FALSE(coin->GoCoin->activeSelf());
    EXPECT_LT(coin->Y(), coin->BottomBound);
  }
}

TEST_F(CoinFly, CollectingNeedsADelayAndStartsEachCoinAfterItsOwn) {
  // A delay of 0 leaves collecting off, yet the destination from the same table is still stored.
  ASSERT_EQ(Run("fx:SetConfig({collectDstPos = Vector3(500, 300, 0), collectDelay = 0})"), "");
  EXPECT_FALSE(fx->_isCollect);
  EXPECT_EQ(fx->_dstPos, (Vector3{500, 300, 0}));

  ASSERT_EQ(Run(R"(fx:SetConfig({minCoinNum = 12, maxCoinNum = 12, collectDelay = 0.5,
                                  collectDstPos = Vector3(500, 300, 0), collectEaseType = "InSine"})
                   fx:Play())"),
            "");
  EXPECT_TRUE(fx->_isCollect);
  for (int i = 0; i < 120; ++i) {
    Tick();
    // Coins go out over several frames and each has its own Time, so their flights start in
    // different frames. The comparison is strict, and it holds in every frame of the 2 seconds, so
    // isTweening must stay set for as long as Time is above 0.5.
    for (const auto& coin : fx->_animatCoins) ASSERT_EQ(coin->isTweening, coin->Time > 0.5f) << i;
  }
}

TEST_F(CoinFly, TweenFlightsLastTheirScaledTimeEndOnScaleAndSendStartOneOverEnd) {
  ASSERT_EQ(Run(R"(fx:SetConfig({minCoinNum = 8, maxCoinNum = 8, collectDelay = 0.25, flyTimeScale = 2,
                                  targetEndScale = 0.75, collectEaseType = "InSine",
                                  collectDstPos = Vector3(-600, 350, 0)})
                   weak = setmetatable({}, {__mode = "v"}); weak[1] = onProgress; onProgress = nil
                   fx:Play())"),
            "");
  // -1 marks a moment not seen yet; the first frame that shows a coin tweening or complete fills
  // it in, and later frames leave it alone.
  std::vector<double> started(8, -1), ended(8, -1);
  for (int i = 0; i < 300 && Eval("heard[#heard]") != "end"; ++i) {
    Tick();
    const double now = engine::Time::time();
    for (std::size_t c = 0; c < fx->_animatCoins.size(); ++c) {
      const auto& coin = fx->_animatCoins[c];
      if (coin->isTweening && started[c] < 0) started[c] = now;
      if (coin->IsComplete && ended[c] < 0) {
        ended[c] = now;
        EXPECT_FLOAT_EQ(coin->GoCoin->transform()->localScale().x, 0.75f);
        EXPECT_EQ(coin->GoCoin->transform()->localPosition(), (Vector3{-600, 350, 0}));
      }
    }
  }
  const double frame = 1.0 / 60;
  for (int c = 0; c < 8; ++c) {
    ASSERT_GE(ended[c], 0) << c;
    // Flights last 0.4 to 0.8 s, doubled here by flyTimeScale. Both moments are seen at whole
    // frames, which widens the accepted range of 0.8 to 1.6 s to about 0.78 to 1.63 s.
    EXPECT_GE(ended[c] - started[c], 2 * 0.4 - frame) << c;
    EXPECT_LE(ended[c] - started[c], 2 * 0.8 + 2 * frame) << c;
  }
  EXPECT_EQ(Heard(), "start,oneOver,oneOver,oneOver,oneOver,oneOver,oneOver,oneOver,end");
  Run("collectgarbage(); collectgarbage()");
  EXPECT_EQ(Eval("weak[1]"), "nil");
}

// No collectEaseType is given, so the coins approach by their own ease rates instead of a tween.
// The destinations differ in sign on each axis to cover movement in both directions.
TEST_F(CoinFly, EasedFlightsReachDestinationsOnBothSides) {
  for (Vector3 dst : {Vector3{-500, -300, 0}, Vector3{500, 300, 0}, Vector3{-500, 300, 0}}) {
    SCOPED_TRACE(dst.x);
    auto* other = effect->AddComponent<CoinParticleAnimat>();
    other->_coinContainer = container;
    other->_coinFrames = frames;
    fx->_coinContainer = nullptr;  // the pool belongs to the newest burst
    fx = other;
    Tick();  // its Start takes the pool
    // Until this call the Lua global still names the previous component, and the configuration
    // would go there.
    Expose("fx", fx);
    ASSERT_EQ(
        Run("fx:SetConfig({minCoinNum = 6, maxCoinNum = 6, collectDelay = 0.2, collectDstPos = Vector3(" +
            std::to_string(dst.x) + ", " + std::to_string(dst.y) + ", 0)}); fx:Play()"),
        "");
    // Both conditions are needed: after the first frames the coins already out could all be
    // complete while others have yet to start.
    for (int i = 0; i < 600 && !(Emitted() == 6 && AllComplete()); ++i) Tick();
    ASSERT_TRUE(AllComplete());
    for (const auto& coin : fx->_animatCoins) {
      // Stopped within the last step's reach (a step under 2 units per axis).
      EXPECT_LT(std::fabs(coin->X() - dst.x), 2 / coin->XEaseRate);
      // A step of the ease rate times the distance left is under 2 units once that distance is
      // under 2 / rate; at a rate of 0.1 that would be 20 units.
      EXPECT_LT(std::fabs(coin->Y() - dst.y), 2 / coin->YEaseRate);
      EXPECT_FALSE(coin->GoCoin->activeSelf());
    }
  }
}

TEST_F(CoinFly, ACurvedFlightEndsOnTheDestination) {
  // Moves the container off the origin before SetConfig, so that a destination left unconverted
  // would differ from the one in the container's space.
  container->transform()->SetLocalPosition({40, -30, 0});
  ASSERT_EQ(
      Run(R"(fx:SetConfig({minCoinNum = 4, maxCoinNum = 4, collectDelay = 0.2, collectEaseType = "InSine",
                                  collectDstPos = Vector3(300, 200, 0),
                                  bezierPosOffsetList = {Vector3(-200, 100, 0), Vector3(50, 300, 0)}})
                   fx:Play())"),
      "");
  // One starting point, the two offset points and the destination. The offsets count from the
  // destination: (260, 230) with (-200, 100) gives (60, 330).
  ASSERT_EQ(fx->_bezierMovePosList->size(), 4u);
  // 300 - 40 and 200 - -30.
  const Vector3 dst{260, 230, 0};  // in the container's space
  EXPECT_EQ(fx->_dstPos, dst);
  EXPECT_EQ((*fx->_bezierMovePosList)[1], dst + Vector3(-200, 100, 0));
  EXPECT_EQ(fx->_bezierMovePosList->back(), dst);
  std::vector<float> highest(4, -1e9f);
  for (int i = 0; i < 300 && Eval("heard[#heard]") != "end"; ++i) {
    Tick();
    for (std::size_t c = 0; c < fx->_animatCoins.size(); ++c)
      if (fx->_animatCoins[c]->isTweening && !fx->_animatCoins[c]->IsComplete)
        highest[c] = std::max(highest[c], fx->_animatCoins[c]->Y());
  }
  EXPECT_EQ(Heard(), "start,oneOver,oneOver,oneOver,end");
  for (std::size_t c = 0; c < 4; ++c) {
    EXPECT_EQ(fx->_animatCoins[c]->GoCoin->transform()->localPosition(), dst);
    EXPECT_GT(highest[c], dst.y);  // the curve went over the destination on its way
  }
}

// With 5 frames, 2.5 rounds to 2 and 3.5 to 4; 4.6 rounds to 5, which wraps to 0, and 7.5 rounds
// to 8, which wraps to 3.
TEST_F(CoinFly, FramesRoundHalfToEvenModuloTheirCount) {
  ASSERT_EQ(Run("fx:SetConfig({minCoinNum = 1, maxCoinNum = 1}); fx:Play()"), "");
  Tick();
  ASSERT_EQ(Emitted(), 1u);
  auto& coin = *fx->_animatCoins[0];
  auto* image = coin.GoCoin->GetComponent<ui::Image>();
  struct Case {
    float curFrame;
    int shown;
  };
  for (Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{4.6f, 0}, Case{7.5f, 3}}) {
    coin.CurFrame = c.curFrame;
    // A step of no time picks the sprite from the CurFrame just set, without moving the animation
    // on first.
    fx->Step(0);
    EXPECT_EQ(image->sprite(), frames[c.shown]) << c.curFrame;
  }
}

// A Lua table keeps no order, so "earlier" means the order in which SetConfig reads the keys, not
// the order written here. What was read before the failing key stays applied.
TEST_F(CoinFly, AWrongKindStopsTheConfigurationWithTheEarlierKeysApplied) {
  std::string error = Run(R"(fx:SetConfig({coinNumRate = 1, minCoinNum = 3, maxCoinNum = 9.9, emitSpeed = 50,
                                           gravity = "heavy", collectEaseType = "InSine"}))");
  EXPECT_NE(error.find("invalid cast of \"gravity\""), std::string::npos) << error;
  EXPECT_EQ(fx->_minCoinNum, 3);
  EXPECT_EQ(fx->_maxCoinNum, 9);  // truncated
  EXPECT_EQ(fx->_emitSpeed, 50);
  EXPECT_EQ(fx->_gravity, -2200);       // not applied
  EXPECT_EQ(fx->_collectEaseType, "");  // the later keys neither
  EXPECT_EQ(fx->_coinNum, 0);           // not recomputed
  EXPECT_NE(Run("fx:SetConfig({startPos = 4})").find("invalid cast"), std::string::npos);
  ASSERT_EQ(Run("fx:SetConfig({startPos = Vector3(1, 2, 3), yStartPosOffset = 10, rotation = 30})"), "");
  // yStartPosOffset is added to the y of startPos: 2 + 10 = 12.
  EXPECT_EQ(container->transform()->localPosition(), (Vector3{1, 12, 3}));
  EXPECT_NEAR(container->transform()->localEulerAngles().z, 30, 1e-3);
}

}  // namespace
}  // namespace ZuFramework
