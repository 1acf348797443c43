// The wrappers through which the scripts and the scene components hold a
// library tween: Tween sets it up in one chain of calls and turns Lua
// functions into its callbacks; Tweener adds From; Sequence places tweens,
// intervals and Lua callbacks on a sequence's time line.
//
//   auto seq = std::make_shared<ZuFramework::UIKit::Sequence>();
//   seq->AppendInterval(1).AppendCallback(fn);    // fn: a lua::LuaFunctionPtr
//   ZuFramework::UIKit::Tweener fade(tween::Tween::To<float>(get, set, 1.0f, 0.5f));
//   fade.From().SetEase(6);
//
// The wrapper holds no state of its own: it forwards every call to the
// wrapped tween, also after the library killed it (the library's answer for
// a dead tween). A Lua function passed to a callback setter belongs to the
// library's callback slot from then on; the library releases it when it
// drops the killed tween. The callbacks call the Lua function directly: a Lua
// error goes on to the library, which logs it. Main thread only.
#pragma once

#include <cstdint>

#include "lua/lua_ref.h"
#include "tween/tween.h"

namespace engine {
class AnimationCurve;
}

namespace ZuFramework::UIKit {

class Tween {
 public:
  // Wraps the library tween (null: every call gets the library's answer to
  // no tween, an error naming the operation).
  explicit Tween(::tween::TweenPtr tween);
  virtual ~Tween();

  const ::tween::TweenPtr& GetTween() const { return _tween; }

  float timeScale() const;
  void timeScale(float scale);
  bool IsComplete() const;
  bool IsPlaying() const;
  float Duration(bool includeLoops) const;
  int CompletedLoops() const;

  Tween& SetDelay(float delay);
  Tween& SetEase(std::uint32_t ease);  // passed on unchecked
  Tween& SetCurve(const engine::AnimationCurve& curve);
  Tween& SetLoops(int loops);  // as SetLoops(loops, 0): Restart
  Tween& SetLoops(int loops, std::uint32_t type);
  Tween& SetAutoKill();  // on
  Tween& SetAutoKill(bool autoKillOnCompletion);

  Tween& Play();
  Tween& Pause();
  Tween& Restart();
  Tween& Rewind();
  Tween& Complete();  // the library's plain completion
  Tween& Complete(bool withCallbacks);
  Tween& Kill();  // without completing
  Tween& Kill(bool complete);

  // One Lua function per slot; a later one replaces it. Null is accepted
  // and then does nothing.
  Tween& OnStart(lua::LuaFunctionPtr func);
  Tween& OnPlay(lua::LuaFunctionPtr func);
  Tween& OnUpdate(lua::LuaFunctionPtr func);
  Tween& OnStepComplete(lua::LuaFunctionPtr func);
  Tween& OnComplete(lua::LuaFunctionPtr func);
  // Runs the completion callback set so far, then func; OnComplete replaces
  // the whole chain.
  Tween& AddOnComplete(lua::LuaFunctionPtr func);
  Tween& OnPause(lua::LuaFunctionPtr func);
  Tween& OnRewind(lua::LuaFunctionPtr func);
  Tween& OnKill(lua::LuaFunctionPtr func);

 protected:
  ::tween::TweenBase& Target(const char* operation) const;

  const ::tween::TweenPtr _tween;
};

class Tweener : public Tween {
 public:
  explicit Tweener(::tween::TweenPtr tween) : Tween(std::move(tween)) {}

  // The wrapped tween as a single-value tween, or null when it is not one.
  ::tween::ValueTween* tweener() const;
  Tweener& From();
};

class Sequence : public Tween {
 public:
  // A new, empty library sequence.
  Sequence();
  explicit Sequence(::tween::TweenPtr tween) : Tween(std::move(tween)) {}

  // The wrapped tween as a sequence, or null when it is not one.
  ::tween::TweenSequence* sequence() const;
  // A null wrapper is std::invalid_argument, the sequence unchanged.
  Sequence& Append(const Tween* tween);
  Sequence& AppendCallback(lua::LuaFunctionPtr func);
  Sequence& AppendInterval(float interval);
  Sequence& Insert(float atPosition, const Tween* tween);
  Sequence& InsertCallback(float atPosition, lua::LuaFunctionPtr func);
};

}  // namespace ZuFramework::UIKit
