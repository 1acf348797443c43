// CoinParticleAnimat: a burst of coin pictures on the UI. Coins appear over
// an emission area, are thrown up and sideways, fall under gravity while
// they grow and run through their frames, and (when collecting is
// configured) fly after a delay to a destination, where each disappears.
// The coins come from a fixed pool: the children of _coinContainer. The
// scripts configure a burst with a table, start it, and hear "start",
// "oneOver" and "end" through one function. Main thread only.
//
//   local fx = effect:GetComponent(typeof(ZuFramework.CoinParticleAnimat))
//   fx:SetConfig({minCoinNum = 10, maxCoinNum = 30, coinNumRate = 1, collectDelay = 0.5,
//                 collectDstPos = counterPos, collectEaseType = "InSine"})
//   fx:SetCallback(function(what) print(what) end)
//   fx:Play()
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/vector.h"
#include "lua/lua_ref.h"

namespace ui {
class Sprite;
}

namespace ZuFramework {

// Constants of the game's screen layout.
struct GameConst {
  // The reference size of the screen in UI units.
  static constexpr engine::Vector2 ReferenceResolution{1440, 810};
};

// One emitted coin: its pool object and its flight state.
class AnimatCoin {
 public:
  engine::Handle<engine::GameObject> GoCoin;
  float CurFrame = 0;
  float Gravity = 0;
  float Time = 0;
  float FrameInterval = 0;
  float CurSpeedX = 0, CurSpeedY = 0;
  float StartZ = 0;
  float Z = 0;
  float Vz = 0, Az = 0;
  float XEaseRate = 0, YEaseRate = 0, ZEaseRate = 0;
  float CoinMaxWidth = 0, CoinMaxHeight = 0;
  float LeftBound = 0, RightBound = 0, BottomBound = 0;
  bool isTweening = false;
  bool IsComplete = false;

  // The coin object's local x and y; writing one keeps the other coordinates.
  float X() const;
  void SetX(float x);
  float Y() const;
  void SetY(float y);
  // The coin's local scale, the same on all three axes.
  void SetScale(float scale);

 private:
  engine::Transform& Local() const;
};

class CoinParticleAnimat : public engine::Component {
 public:
  using Points = std::shared_ptr<std::vector<engine::Vector3>>;

  bool _startEmit = false;
  float _coinNumRate = 0;
  float _emitSpeed = 220;
  float _startZ = 0.4f;
  float _endZ = 2;
  int _maxCoinNum = 70;
  int _minCoinNum = 20;
  float _emitDegree = 0;
  float _emitAreaWidth = 0;
  float _emitAreaHeight = 0;
  float _xMaxSpeed = 200;
  float _ySpeedAdjust = 0;
  float _targetEndScale = 0.5f;
  float _yStartPosOffset = 0;
  bool _isEulerAngles = false;
  engine::Handle<engine::GameObject> _coinContainer;
  std::vector<std::shared_ptr<ui::Sprite>> _coinFrames;
  std::vector<engine::Handle<engine::GameObject>> _coinObjList;
  float _flyTimeScale = 1;
  float _gravity = -2200;
  std::string _collectEaseType;
  int _coinNum = 0;
  engine::Vector3 _startPos;
  engine::Vector3 _dstPos = kNoDestination;
  float _collectDelay = 0;
  bool _isCollect = false;
  lua::LuaFunctionPtr _callback;
  std::vector<std::shared_ptr<AnimatCoin>> _animatCoins;
  Points _bezierMovePosList;
  float _time = 0;
  bool _isCalledEnd = false;
  bool _startTriggered = false;

  static constexpr float kInf = std::numeric_limits<float>::infinity();
  static constexpr engine::Vector3 kNoDestination{-kInf, -kInf, -kInf};

  // Applies the keys of the table in their fixed order, then computes
  // _coinNum. A value of the wrong kind is std::invalid_argument (an error in
  // the calling script); the keys before it stay applied.
  void SetConfig(const lua::LuaTablePtr& config);
  // Replaces the progress function; the one replaced is released.
  void SetCallback(lua::LuaFunctionPtr callback);
  void Play();
  // Does nothing: collecting is configured through SetConfig.
  void EnableCollect(float delay, engine::Vector3 dstPos);

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

  // One frame of the burst (Update with the frame time).
  void Step(float dt);

 private:
  void EmitCoin(int index, float frameRate, float speedX, float speedY, float gravity);
  void StepCoin(const std::shared_ptr<AnimatCoin>& coin, float t);
  void StartTweenFlight(const std::shared_ptr<AnimatCoin>& coin);
  void EaseFlight(AnimatCoin& coin);
  void ThrowFlight(AnimatCoin& coin, float t);
  void ShowFrame(AnimatCoin& coin, bool nativeSize);
  void OnFlightDone(AnimatCoin& coin);
  // Calls the progress function straight through its reference.
  void Notify(const char* what);
  engine::Transform& Container(const char* operation) const;
};

}  // namespace ZuFramework
