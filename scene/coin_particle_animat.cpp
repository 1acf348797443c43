/*
 * Runs a burst of coins taken from a pool of scene objects. SetConfig fills the settings and the
 * coin count, Start collects the pool from the container's children, and Play lets Step emit. Each
 * frame Step first moves the coins in flight and then emits those that are due. A coin is thrown
 * under gravity and, when collecting is on, later flies to the destination by a tween or by
 * per-step easing. Progress reaches Lua through one callback, as "start", "oneOver" and "end".
 */
#include "scene/coin_particle_animat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "engine/engine.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "lua/lua.h"
#include "tasks/main_thread_check.h"
#include "tween/ease.h"
#include "tween/property_tweens.h"
#include "ui/zu_tween_kit.h"

namespace ZuFramework {

namespace {

constexpr float kPi = 3.1415927f;
constexpr std::uint32_t kFlightEase = 26;  // InBack, whatever the configured name

const char* KindName(int type) {
  switch (type) {
    case LUA_TNUMBER:
      return "number";
    case LUA_TSTRING:
      return "string";
    case LUA_TBOOLEAN:
      return "boolean";
    case LUA_TTABLE:
      return "table";
    case LUA_TFUNCTION:
      return "function";
    default:
      return "another kind";
  }
}

[[noreturn]] void InvalidCast(std::string_view key, const char* expected, int got) {
  throw std::invalid_argument("CoinParticleAnimat.SetConfig: invalid cast of \"" + std::string(key) + "\" (" +
                              expected + " expected, got " + KindName(got) + ")");
}

// The keys' readers: an absent key is left alone, a value of another kind
// is an invalid cast.
class ConfigReader {
 public:
  // Keeps a reference, not a share of ownership, so a reader must not outlive the table. In
  // SetConfig the config pointer holds the table for that long.
  explicit ConfigReader(const lua::LuaTable& table) : table_(table) {}

  template <class F>
  void Number(std::string_view key, F&& apply) const {
    int type = table_.TypeOf(key);
    if (type == LUA_TNIL) return;
    if (type != LUA_TNUMBER) InvalidCast(key, "number", type);
    apply(table_.Get<double>(key));
  }
  void Float(std::string_view key, float& field) const {
    Number(key, [&](double v) { field = static_cast<float>(v); });
  }
  // Truncated toward zero; a number no int holds is an invalid cast too.
  void Int(std::string_view key, int& field) const {
    Number(key, [&](double v) {
      // The range test is written as a negated "inside" so that NaN, for which both comparisons
      // are false, is rejected too. -3.7 gives -3, while 3e9 throws before the cast, which would
      // be undefined for it.
      double whole = std::trunc(v);
      if (!(whole >= -2147483648.0 && whole <= 2147483647.0))
        InvalidCast(key, "int-sized number", LUA_TNUMBER);
      field = static_cast<int>(whole);
    });
  }
  void Bool(std::string_view key, bool& field) const {
    int type = table_.TypeOf(key);
    if (type == LUA_TNIL) return;
    if (type != LUA_TBOOLEAN) InvalidCast(key, "boolean", type);
    field = table_.Get<bool>(key);
  }
  void String(std::string_view key, std::string& field) const {
    int type = table_.TypeOf(key);
    if (type == LUA_TNIL) return;
    if (type != LUA_TSTRING) InvalidCast(key, "string", type);
    field = table_.Get<std::string>(key);
  }
  template <class F>
  void Vector(std::string_view key, F&& apply) const {
    int type = table_.TypeOf(key);
    if (type == LUA_TNIL) return;
    if (type != LUA_TTABLE) InvalidCast(key, "Vector3", type);
    apply(table_.Get<engine::Vector3>(key));
  }
  template <class F>
  void VectorList(std::string_view key, F&& apply) const {
    int type = table_.TypeOf(key);
    if (type == LUA_TNIL) return;
    if (type != LUA_TTABLE) InvalidCast(key, "array of Vector3", type);
    apply(table_.Get<std::vector<engine::Vector3>>(key));
  }

 private:
  const lua::LuaTable& table_;
};

}  // namespace

// ---- AnimatCoin ----

engine::Transform& AnimatCoin::Local() const {
  if (!GoCoin) throw std::logic_error("AnimatCoin: the coin object is gone");
  return *GoCoin->transform();
}

float AnimatCoin::X() const {
  return Local().localPosition().x;
}
float AnimatCoin::Y() const {
  return Local().localPosition().y;
}

void AnimatCoin::SetX(float x) {
  engine::Vector3 p = Local().localPosition();
  p.x = x;
  Local().SetLocalPosition(p);
}

void AnimatCoin::SetY(float y) {
  engine::Vector3 p = Local().localPosition();
  p.y = y;
  Local().SetLocalPosition(p);
}

void AnimatCoin::SetScale(float scale) {
  Local().SetLocalScale({scale, scale, scale});
}

// ---- configuration ----

void CoinParticleAnimat::SetConfig(const lua::LuaTablePtr& config) {
  ZU_DCHECK_MAIN_THREAD();
  if (!config || !config->IsAlive()) return;
  // The order of the reads matters. yStartPosOffset has to come before startPos, collectDelay
  // before collectDstPos, and collectDstPos before bezierPosOffsetList, since each later handler
  // uses the earlier value. A value of the wrong kind throws midway, and the keys read before it
  // stay applied.
  ConfigReader read(*config);
  read.Float("coinNumRate", _coinNumRate);
  read.Float("startScale", _startZ);
  read.Float("endScale", _endZ);
  read.Int("minCoinNum", _minCoinNum);
  read.Int("maxCoinNum", _maxCoinNum);
  read.Float("emitSpeed", _emitSpeed);
  read.Float("emitDegree", _emitDegree);
  read.Float("xMaxSpeed", _xMaxSpeed);
  read.Float("collectDelay", _collectDelay);
  read.Float("gravity", _gravity);
  read.String("collectEaseType", _collectEaseType);
  read.Float("targetEndScale", _targetEndScale);
  read.Bool("isEulerAngles", _isEulerAngles);
  read.Float("yStartPosOffset", _yStartPosOffset);
  read.Float("flyTimeScale", _flyTimeScale);
  read.Vector("startPos", [&](engine::Vector3 p) {
    _startPos = p;
    Container("SetConfig").SetLocalPosition({p.x, p.y + _yStartPosOffset, p.z});
  });
  read.Number("rotation", [&](double z) {
    Container("SetConfig").SetLocalEulerAngles({0, 0, static_cast<float>(z)});
  });
  read.Vector("collectDstPos", [&](engine::Vector3 p) {
    _dstPos = p;
    // The destination is compared exactly with the "none" marker. Collecting also needs a delay
    // larger than 0.001 in size; without it the point is stored as given and the coins are only
    // thrown.
    bool given = p.x != kNoDestination.x || p.y != kNoDestination.y || p.z != kNoDestination.z;
    if (given && std::fabs(_collectDelay) > 0.001f) {
      _isCollect = true;
      engine::Transform& container = Container("SetConfig");
      engine::Transform* parent = container.parent();
      // The configured point is in the space of the container's parent, but coins move in the
      // container's own space, so it goes through world space. The container must already have its
      // position and rotation, which is why startPos and rotation are read earlier.
      engine::Vector3 world = parent != nullptr ? parent->TransformPoint(p) : p;
      _dstPos = container.InverseTransformPoint(world);
    }
  });
  read.Float("emitAreaWidth", _emitAreaWidth);
  read.Float("emitAreaHeight", _emitAreaHeight);
  read.Float("ySpeedAdjust", _ySpeedAdjust);
  read.VectorList("bezierPosOffsetList", [&](const std::vector<engine::Vector3>& offsets) {
    auto points = std::make_shared<std::vector<engine::Vector3>>();
    points->reserve(offsets.size() + 2);
    // A placeholder that StartTweenFlight overwrites for each coin. Two offsets give four points:
    // start, two bends and destination. An empty list gives only two, too few for a curve there,
    // and the coin flies straight.
    points->push_back({});  // the coin's position when its flight starts
    for (const engine::Vector3& offset : offsets) points->push_back(_dstPos + offset);
    points->push_back(_dstPos);
    _bezierMovePosList = std::move(points);
  });
  // The rate is truncated before it scales the range (0.5 gives the minimum).
  std::int64_t count =
      static_cast<std::int64_t>(_minCoinNum) + static_cast<std::int64_t>(std::trunc(_coinNumRate)) *
                                                   (static_cast<std::int64_t>(_maxCoinNum) - _minCoinNum);
  // The sum is made in 64 bits so that extreme limits do not overflow before the clamp. With a
  // range of 10 to 30, a rate of 1.5 gives 30 and a rate of 2 gives 50; Step later caps the count
  // at the pool size.
  _coinNum = static_cast<int>(std::clamp<std::int64_t>(count, INT32_MIN, INT32_MAX));
}

void CoinParticleAnimat::SetCallback(lua::LuaFunctionPtr callback) {
  ZU_DCHECK_MAIN_THREAD();
  _callback = std::move(callback);
}

void CoinParticleAnimat::Play() {
  ZU_DCHECK_MAIN_THREAD();
  _startEmit = true;
}

void CoinParticleAnimat::EnableCollect(float /*delay*/, engine::Vector3 /*dstPos*/) {}

engine::Transform& CoinParticleAnimat::Container(const char* operation) const {
  // Callers get a reference and need no null test; the operation name goes into the message to
  // tell which step lacked the container.
  if (!_coinContainer)
    throw std::logic_error(std::string("CoinParticleAnimat.") + operation + ": no coin container");
  return *_coinContainer->transform();
}

// ---- lifecycle ----

void CoinParticleAnimat::Start() {
  if (!_coinContainer) return;
  engine::Transform& container = *_coinContainer->transform();
  // A coin's place in this list is the index EmitCoin takes, so coins are emitted in child order.
  // They stay hidden until a flight step shows them.
  for (std::size_t i = 0; i < container.childCount(); ++i) {
    engine::GameObject* coin = container.GetChild(i)->gameObject();
    _coinObjList.emplace_back(coin);
  }
  for (const auto& coin : _coinObjList) coin->SetActive(false);
}

void CoinParticleAnimat::Update() {
  Step(static_cast<float>(engine::Time::deltaTime()));
}

void CoinParticleAnimat::Step(float dt) {
  // The count is taken before anything moves, so a coin emitted below gets its first step in the
  // next frame. The second bound in the loop guards against a Lua callback that shortens the list
  // during StepCoin, and the local pointer keeps the current coin alive meanwhile.
  const std::size_t n = _animatCoins.size();
  bool finished = true;
  for (std::size_t i = 0; i < n && i < _animatCoins.size(); ++i) {
    std::shared_ptr<AnimatCoin> coin = _animatCoins[i];
    if (coin->IsComplete) continue;
    // Also set for a coin that completes in this very step, so "end" comes one step later at the
    // earliest.
    finished = false;
    StepCoin(coin, dt);
  }
  _time += dt;
  const int m = std::min(_coinNum, static_cast<int>(_coinObjList.size()));
  if (static_cast<int>(n) < m) {
    finished = false;
    // The number of coins due by now, not the number to add. At 0.5 s and 30 coins per second 15
    // are due; with 12 already out, indices 12 to 14 follow. Taking the minimum as a float keeps a
    // large product out of the int cast.
    const int k = static_cast<int>(std::min(_time * _emitSpeed, static_cast<float>(m)));
    for (int i = static_cast<int>(n); i < k; ++i) {
      // Drawn into named values because the order in which call arguments are evaluated is not
      // fixed. For draws from 0 to 1 the frame rate lies in 24 to 36 and the sideways speed
      // between minus and plus _xMaxSpeed.
      float rA = engine::Random::value();
      float rB = engine::Random::value();
      float rC = engine::Random::value();
      EmitCoin(i, 24 + 12 * rA, 2 * _xMaxSpeed * rB - _xMaxSpeed, _ySpeedAdjust + (950 + 400 * rC), _gravity);
    }
  }
  if (finished && _startEmit && !_isCalledEnd) {
    // The flag is set and the callback moved out before the call, so Lua code that comes back in
    // here cannot cause a second "end", and a callback it sets meanwhile is kept. With a coin
    // count of 0 or less, "end" comes at the first step after Play.
    _isCalledEnd = true;
    lua::LuaFunctionPtr callback = std::move(_callback);  // released once the call is over
    if (callback && callback->IsAlive()) callback->Call("end");
  }
}

void CoinParticleAnimat::OnDestroy() {
  _callback.reset();  // dropping the reference frees its registry slot
  _coinContainer = nullptr;
  _coinFrames.clear();
  _animatCoins.clear();
}

std::unique_ptr<engine::Component> CoinParticleAnimat::Clone() const {
  // Starts from a new component and copies settings only. The pool, the coins in flight, the
  // callback and the progress flags are left out, so the copy collects its own pool in Start and
  // needs its own SetConfig and Play.
  auto copy = std::make_unique<CoinParticleAnimat>();
  copy->_coinNumRate = _coinNumRate;
  copy->_emitSpeed = _emitSpeed;
  copy->_startZ = _startZ;
  copy->_endZ = _endZ;
  copy->_maxCoinNum = _maxCoinNum;
  copy->_minCoinNum = _minCoinNum;
  copy->_emitDegree = _emitDegree;
  copy->_emitAreaWidth = _emitAreaWidth;
  copy->_emitAreaHeight = _emitAreaHeight;
  copy->_xMaxSpeed = _xMaxSpeed;
  copy->_ySpeedAdjust = _ySpeedAdjust;
  copy->_targetEndScale = _targetEndScale;
  copy->_yStartPosOffset = _yStartPosOffset;
  copy->_isEulerAngles = _isEulerAngles;
  copy->_coinContainer = _coinContainer;
  copy->_coinFrames = _coinFrames;
  copy->_flyTimeScale = _flyTimeScale;
  copy->_gravity = _gravity;
  copy->_collectEaseType = _collectEaseType;
  return copy;
}

void CoinParticleAnimat::RemapReferences(const engine::CloneMap& map) {
  _coinContainer = map.Map(_coinContainer);
}

// ---- emission ----

void CoinParticleAnimat::EmitCoin(int index, float frameRate, float speedX, float speedY, float gravity) {
  if (!_startEmit) return;
  engine::GameObject* go = _coinObjList.at(static_cast<std::size_t>(index)).Get();
  if (go == nullptr) throw std::logic_error("CoinParticleAnimat: a pool coin was destroyed");
  // Hidden while it is placed, so its previous position and size do not show; the first throw step
  // turns it on again.
  go->SetActive(false);
  engine::Transform& t = *go->transform();
  t.SetParent(&Container("emit"), false);
  const double w = _emitAreaWidth, h = _emitAreaHeight;
  const double r1 = engine::Random::value(), r2 = engine::Random::value();
  // The emission area is centred on the container: a width of 200 gives x from -100 to 100.
  t.SetLocalPosition({static_cast<float>(w * r1 - w * 0.5), static_cast<float>(h * r2 - h * 0.5), 0});
  t.SetLocalScale({_startZ, _startZ, _startZ});
  if (_isEulerAngles) t.SetLocalEulerAngles({0, 0, 360 * engine::Random::value()});

  auto coin = std::make_shared<AnimatCoin>();
  coin->GoCoin = go;
  ShowFrame(*coin, true);
  const float r3 = engine::Random::value(), r4 = engine::Random::value();
  const float r5 = engine::Random::value(), r6 = engine::Random::value();

  float vx = speedX, vy = speedY;
  if (std::fabs(_emitDegree) > 0.00001f) {
    float s = std::sqrt(vx * vx + vy * vy);
    // The angle is measured from the upward axis, hence vx / vy here and sine for x below; atan
    // gives the right quadrant only for a positive vy. The speed is unchanged: (0, 1000) turned by
    // 90 degrees becomes about (1000, 0).
    float degrees = _emitDegree + std::atan(vx / vy) * 180 / kPi;
    float radians = degrees * kPi / 180;
    vx = s * std::sin(radians);
    vy = s * std::cos(radians);
  }
  const float ax = std::fabs(speedX);  // the sideways speed before the turn
  coin->FrameInterval = 1 / frameRate;
  coin->Gravity = gravity;
  coin->CurSpeedX = vx;
  coin->CurSpeedY = vy;
  coin->StartZ = coin->Z = _startZ;
  // Growth depends on the sideways speed: with ax 100 and r3 0.5 this is 100 * 0.2 / 250 + 0.05 =
  // 0.13. In the next line the same ax gives 0.026, and a draw above 0.9 adds 1.5 for a coin that
  // swells much faster.
  coin->Vz = ax * (0.4f * r3) / 250 + 0.05f;
  coin->Az = (250 - ax) * 0.01f / 250 + 0.02f + (r4 > 0.9f ? 1.5f : 0.0f);
  coin->XEaseRate = 0.04f * r5 + 0.06f;
  coin->YEaseRate = 0.04f * r6 + 0.06f;
  coin->ZEaseRate = 0.12f;
  const float cw = _endZ * 96, ch = _endZ * 124;
  coin->CoinMaxWidth = cw;
  coin->CoinMaxHeight = ch;
  const engine::Vector3 own = transform()->localPosition();
  const float halfW = GameConst::ReferenceResolution.x / 2, halfH = GameConst::ReferenceResolution.y / 2;
  // Half a coin is added on each side so that a coin counts as out only when no part of it is left
  // inside. With a width of 1000, a 96 wide coin and own.x 0, the bounds are -548 and 548. There
  // is no upper bound: a coin above the top is still in flight.
  coin->LeftBound = -cw / 2 - halfW - own.x;
  coin->RightBound = cw / 2 + halfW - own.x;
  coin->BottomBound = -ch / 2 - halfH - own.y;
  _animatCoins.push_back(std::move(coin));
}

void CoinParticleAnimat::ShowFrame(AnimatCoin& coin, bool nativeSize) {
  if (_coinFrames.empty()) throw std::logic_error("CoinParticleAnimat: no coin frames");
  engine::GameObject* go = coin.GoCoin.Get();
  auto* image = go != nullptr ? go->GetComponent<ui::Image>() : nullptr;
  if (image == nullptr || go->GetComponent<ui::RectTransform>() == nullptr)
    throw std::logic_error("CoinParticleAnimat: a pool coin lacks its rect transform or image");
  // Rounds half to even (the default rounding mode).
  const long frames = static_cast<long>(_coinFrames.size());
  // The running frame number wraps around the sprite list: with 6 sprites, 7.6 rounds to 8 and
  // shows sprite 2. The remainder keeps the sign of a negative number, so the next line lifts -1
  // to 5.
  long index = static_cast<long>(std::nearbyint(coin.CurFrame)) % frames;
  if (index < 0) index += frames;
  image->SetSprite(_coinFrames[static_cast<std::size_t>(index)]);
  if (nativeSize) image->SetNativeSize();
}

// ---- the coin step ----

void CoinParticleAnimat::StepCoin(const std::shared_ptr<AnimatCoin>& coin, float t) {
  if (!coin->GoCoin) {  // its pool object was destroyed by someone else: it is done
    coin->IsComplete = true;
    return;
  }
  coin->Time += t;
  coin->CurFrame += t / coin->FrameInterval;
  ShowFrame(*coin, false);
  if (_isCollect && coin->Time > _collectDelay) {
    if (_collectEaseType == "InSine") {
      // The throw may have hidden this coin outside the bounds. After the first pass the tween
      // does the moving, and later steps only change the sprite.
      coin->GoCoin->SetActive(true);
      if (!coin->isTweening) StartTweenFlight(coin);
    } else {
      EaseFlight(*coin);
    }
    return;
  }
  ThrowFlight(*coin, t);
}

void CoinParticleAnimat::StartTweenFlight(const std::shared_ptr<AnimatCoin>& coin) {
  coin->isTweening = true;
  // For draws from 0 to 1 the flight lasts 0.4 to 0.8 times _flyTimeScale, so coins that leave
  // together arrive apart. A scale of 1.5 and a draw of 0.5 give 0.9 s.
  const float d = _flyTimeScale * (0.4f * engine::Random::value() + 0.4f);
  engine::GameObject* go = coin->GoCoin.Get();
  tween::props::Scale(go->transform(), {_targetEndScale, _targetEndScale, _targetEndScale}, d);
  std::shared_ptr<UIKit::Tweener> flight;
  if (_bezierMovePosList && _bezierMovePosList->size() >= 3) {
    // The curve's points are in the container's space; the shortcut moves in
    // world space. Only the curve runs: a straight move beside it would
    // write the same position every frame.
    (*_bezierMovePosList)[0] = go->transform()->localPosition();
    // Each flight gets a new list of points. The shared list has its first entry overwritten by
    // the next coin, which would otherwise bend curves already under way.
    engine::Transform& container = Container("collect");
    auto world = std::make_shared<std::vector<engine::Vector3>>();
    for (const engine::Vector3& p : *_bezierMovePosList) world->push_back(container.TransformPoint(p));
    flight = UIKit::ZuTweenKit::DOBezier(go, std::move(world), d);
  } else {
    flight = UIKit::ZuTweenKit::DOLocalMove(go, _dstPos, d);
  }
  flight->SetEase(kFlightEase);
  engine::Handle<CoinParticleAnimat> self(this);
  // A weak reference, so that the tween does not keep a dropped coin alive; the handle does the
  // same job for the component.
  std::weak_ptr<AnimatCoin> weakCoin = coin;
  flight->GetTween()->OnComplete([self, weakCoin] {
    std::shared_ptr<AnimatCoin> done = weakCoin.lock();
    if (!self || !done) return;  // the component went first
    self->OnFlightDone(*done);
  });
}

void CoinParticleAnimat::OnFlightDone(AnimatCoin& coin) {
  coin.IsComplete = true;
  if (coin.GoCoin) {
    coin.GoCoin->transform()->SetLocalPosition(_dstPos);  // exact, also after the curve
    coin.GoCoin->SetActive(false);
  }
  // The first coin to arrive reports "start" and later ones "oneOver". Notifying comes last
  // because the Lua code may change or destroy things, and by then the coin's state is complete.
  if (!_startTriggered) {
    _startTriggered = true;
    Notify("start");
  } else {
    Notify("oneOver");
  }
}

void CoinParticleAnimat::EaseFlight(AnimatCoin& coin) {
  // Each step covers a fixed share of the remaining way, whatever the frame time. At a rate of
  // 0.08 and a distance of 100 the steps are 8, then 7.36, and the coin counts as arrived once it
  // is within 25 on both axes.
  const float dx = (_dstPos.x - coin.X()) * coin.XEaseRate;
  const float dy = (_dstPos.y - coin.Y()) * coin.YEaseRate;
  // Both steps small in size: the coin has arrived, from whichever side.
  if (std::fabs(dx) < 2 && std::fabs(dy) < 2) {
    coin.IsComplete = true;
    coin.GoCoin->SetActive(false);
    // On this path only the first arrival is reported; later coins finish silently.
    if (!_startTriggered) {
      _startTriggered = true;
      Notify("start");
    }
    return;
  }
  coin.SetX(coin.X() + dx);
  coin.SetY(coin.Y() + dy);
  // Shrinks the coin back toward its starting size while it approaches. It stays hidden as long as
  // it is larger than _endZ.
  coin.Z += (coin.StartZ - coin.Z) * coin.ZEaseRate;
  if (coin.Z > _endZ) {
    coin.GoCoin->SetActive(false);
  } else {
    coin.GoCoin->SetActive(true);
    coin.SetScale(coin.Z);
  }
}

void CoinParticleAnimat::ThrowFlight(AnimatCoin& coin, float t) {
  coin.SetX(coin.X() + t * coin.CurSpeedX);
  // Uses the speed from before this step plus half the gravity term, so the speed must be updated
  // only afterwards. With speed 1000, gravity -2000 and t 0.1 the coin rises by 100 - 10 = 90, and
  // its speed then drops to 800.
  coin.SetY(coin.Y() + t * coin.CurSpeedY + t * (t * (coin.Gravity * 0.5f)));
  const float z = coin.Z + _endZ * (t * coin.Vz + t * (t * (coin.Az * 0.5f)));
  if (z > _endZ) {
    coin.Z = _endZ;
  } else {
    coin.Z = z;
    coin.GoCoin->SetActive(true);
    coin.SetScale(z);
  }
  coin.CurSpeedY += t * coin.Gravity;
  if (std::fabs(coin.CurSpeedY) < 0.00001f) coin.Vz += t * coin.Az;
  const float x = coin.X(), y = coin.Y();
  if (x < coin.LeftBound || x > coin.RightBound || y < coin.BottomBound) {
    coin.GoCoin->SetActive(false);
    // While collecting, a coin that leaves the bounds is hidden but not finished, because it still
    // has to fly to the destination once the delay is over.
    if (!_isCollect) coin.IsComplete = true;
  }
}

void CoinParticleAnimat::Notify(const char* what) {
  lua::LuaFunctionPtr callback = _callback;  // kept alive through the call
  // Without a live callback the event is dropped, and the flags set by the callers still advance.
  if (callback && callback->IsAlive()) callback->Call(what);
}

}  // namespace ZuFramework
