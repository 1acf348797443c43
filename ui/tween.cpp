/*
 * Wraps the tween library's objects for scripts, with methods that return the wrapper so calls can
 * be chained. Common operations reach the library through Target, while Tweener and Sequence first
 * cast the shared pointer to the kind they need. Lua functions go through Bind, which turns them
 * into library callbacks that check the function again when they fire.
 */
#include "ui/tween.h"

#include <stdexcept>
#include <utility>

#include "engine/animation_curve.h"
#include "lua/stack.h"  // LuaFunction::Call

namespace ZuFramework::UIKit {

namespace {

// One registration's Lua function, and for AddOnComplete the completion
// callback the tween had before it. The library's slot keeps the holder.
struct CallbackHolder {
  lua::LuaFunctionPtr func;
  ::tween::Callback handler;

  // The earlier handler runs before the Lua function, and still runs when that function is null or
  // no longer alive. Liveness is tested at call time because a tween can outlast the function it
  // was given. The operator is const because the lambda in Bind holds its capture as const.
  void operator()() const {
    if (handler) handler();
    if (func && func->IsAlive()) func->Call();
  }
};

::tween::Callback Bind(lua::LuaFunctionPtr func, ::tween::Callback handler = {}) {
  return [holder = CallbackHolder{std::move(func), std::move(handler)}] { holder(); };
}

}  // namespace

Tween::Tween(::tween::TweenPtr tween) : _tween(std::move(tween)) {}

// Dropping the wrapper does not call Kill; it only gives up its own pointer to the tween.
Tween::~Tween() = default;

::tween::TweenBase& Tween::Target(const char* operation) const {
  // The operation name tells Require which call was made on a wrapper without a tween. The result
  // is dereferenced at once, so Require must not return null.
  return *::tween::Require(_tween.get(), operation);
}

float Tween::timeScale() const {
  return Target("timeScale").timeScale();
}
void Tween::timeScale(float scale) {
  Target("timeScale").SetTimeScale(scale);
}
bool Tween::IsComplete() const {
  return Target("IsComplete").IsComplete();
}
bool Tween::IsPlaying() const {
  return Target("IsPlaying").IsPlaying();
}
float Tween::Duration(bool includeLoops) const {
  return Target("Duration").Duration(includeLoops);
}
int Tween::CompletedLoops() const {
  return Target("CompletedLoops").CompletedLoops();
}

Tween& Tween::SetDelay(float delay) {
  Target("SetDelay").SetDelay(delay);
  return *this;
}

Tween& Tween::SetEase(std::uint32_t ease) {
  // The number is cast without a range check, so scripts must pass one of the library's own Ease
  // values; SetLoops treats its type the same way.
  Target("SetEase").SetEase(static_cast<::tween::Ease>(ease));
  return *this;
}

Tween& Tween::SetCurve(const engine::AnimationCurve& curve) {
  Target("SetCurve").SetCurve(curve);
  return *this;
}

Tween& Tween::SetLoops(int loops) {
  return SetLoops(loops, 0);
}

Tween& Tween::SetLoops(int loops, std::uint32_t type) {
  Target("SetLoops").SetLoops(loops, static_cast<::tween::LoopType>(type));
  return *this;
}

Tween& Tween::SetAutoKill() {
  return SetAutoKill(true);
}

Tween& Tween::SetAutoKill(bool autoKillOnCompletion) {
  Target("SetAutoKill").SetAutoKill(autoKillOnCompletion);
  return *this;
}

Tween& Tween::Play() {
  Target("Play").Play();
  return *this;
}

Tween& Tween::Pause() {
  Target("Pause").Pause();
  return *this;
}

Tween& Tween::Restart() {
  Target("Restart").Restart();
  return *this;
}

Tween& Tween::Rewind() {
  Target("Rewind").Rewind();
  return *this;
}

Tween& Tween::Complete() {
  return Complete(false);
}

Tween& Tween::Complete(bool withCallbacks) {
  Target("Complete").Complete(withCallbacks);
  return *this;
}

Tween& Tween::Kill() {
  return Kill(false);
}

Tween& Tween::Kill(bool complete) {
  Target("Kill").Kill(complete);
  return *this;
}

// Bind gets no earlier handler here or in the other On methods, so a callback set before is not
// chained to the new one.
Tween& Tween::OnStart(lua::LuaFunctionPtr func) {
  Target("OnStart").OnStart(Bind(std::move(func)));
  return *this;
}

Tween& Tween::OnPlay(lua::LuaFunctionPtr func) {
  Target("OnPlay").OnPlay(Bind(std::move(func)));
  return *this;
}

Tween& Tween::OnUpdate(lua::LuaFunctionPtr func) {
  Target("OnUpdate").OnUpdate(Bind(std::move(func)));
  return *this;
}

Tween& Tween::OnStepComplete(lua::LuaFunctionPtr func) {
  Target("OnStepComplete").OnStepComplete(Bind(std::move(func)));
  return *this;
}

Tween& Tween::OnComplete(lua::LuaFunctionPtr func) {
  Target("OnComplete").OnComplete(Bind(std::move(func)));
  return *this;
}

Tween& Tween::AddOnComplete(lua::LuaFunctionPtr func) {
  ::tween::TweenBase& t = Target("AddOnComplete");
  // Wraps the current completion callback as the handler of the new one, so callbacks nest. After
  // OnComplete(a), AddOnComplete(b) and AddOnComplete(c), the slot holds c around b around a, and
  // they run in the order a, b, c.
  t.OnComplete(Bind(std::move(func), t.onComplete()));
  return *this;
}

Tween& Tween::OnPause(lua::LuaFunctionPtr func) {
  Target("OnPause").OnPause(Bind(std::move(func)));
  return *this;
}

Tween& Tween::OnRewind(lua::LuaFunctionPtr func) {
  Target("OnRewind").OnRewind(Bind(std::move(func)));
  return *this;
}

Tween& Tween::OnKill(lua::LuaFunctionPtr func) {
  Target("OnKill").OnKill(Bind(std::move(func)));
  return *this;
}

// ---- Tweener

::tween::ValueTween* Tweener::tweener() const {
  // The cast gives null both for an empty pointer and for a tween of another kind, so a single
  // Require covers both cases.
  return dynamic_cast<::tween::ValueTween*>(_tween.get());
}

// Returns Tweener rather than Tween, so the chain keeps the derived type.
Tweener& Tweener::From() {
  ::tween::Require(tweener(), "From")->From();
  return *this;
}

// ---- Sequence

Sequence::Sequence() : Tween(::tween::Tween::Sequence()) {}

::tween::TweenSequence* Sequence::sequence() const {
  // Null when the wrapped tween is not a sequence, which each method below hands to Require.
  return dynamic_cast<::tween::TweenSequence*>(_tween.get());
}

Sequence& Sequence::Append(const Tween* tween) {
  // Tests the argument before the sequence itself, so a nil tween is reported first. A wrapper
  // that exists but holds no tween passes this test, and its empty pointer goes on to the library.
  if (tween == nullptr) throw std::invalid_argument("Sequence.Append: the tween is nil");
  ::tween::Require(sequence(), "Append")->Append(tween->GetTween());
  return *this;
}

Sequence& Sequence::AppendCallback(lua::LuaFunctionPtr func) {
  ::tween::Require(sequence(), "AppendCallback")->AppendCallback(Bind(std::move(func)));
  return *this;
}

Sequence& Sequence::AppendInterval(float interval) {
  ::tween::Require(sequence(), "AppendInterval")->AppendInterval(interval);
  return *this;
}

Sequence& Sequence::Insert(float atPosition, const Tween* tween) {
  if (tween == nullptr) throw std::invalid_argument("Sequence.Insert: the tween is nil");
  ::tween::Require(sequence(), "Insert")->Insert(atPosition, tween->GetTween());
  return *this;
}

// The function goes through Bind like the other callbacks, so if it is no longer alive when its
// position is reached, nothing is called.
Sequence& Sequence::InsertCallback(float atPosition, lua::LuaFunctionPtr func) {
  ::tween::Require(sequence(), "InsertCallback")->InsertCallback(atPosition, Bind(std::move(func)));
  return *this;
}

}  // namespace ZuFramework::UIKit
