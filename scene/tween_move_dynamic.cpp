#include "scene/tween_move_dynamic.h"

#include <stdexcept>
#include <utility>

#include "engine/engine.h"
#include "lua/lua.h"
#include "tasks/main_thread_check.h"
#include "tween/property_tweens.h"

namespace ZuFramework {

namespace {
// 1e-10 in single precision: goals closer than 1e-5 units count as equal.
constexpr float kSameGoalSqr = 9.99999944e-11f;
}  // namespace

void TweenMoveDynamic::SetParam(engine::Transform* target_, engine::Transform* follower_, float duration_,
                                engine::Vector3 offsetPos_) {
  ZU_DCHECK_MAIN_THREAD();
  target = target_;
  follower = follower_;
  duration = duration_;
  offsetPos = offsetPos_;
}

void TweenMoveDynamic::StartTweenMove(lua::LuaFunctionPtr callBack) {
  ZU_DCHECK_MAIN_THREAD();
  // The replaced callback is dropped, and with it its registry slot.
  completeCallBack = std::move(callBack);
  if (moveCor.IsRunning()) StopRoutine(moveCor);
  moveCor = {};
  if (!target || !follower)
    throw std::logic_error("TweenMoveDynamic.StartTweenMove: no target or follower (call SetParam first)");
  passedDuration = 0;
  lastMoveTargetPos = engine::Vector3(-10000, -10000, -10000);
  moveCor = StartRoutine(Follow(this));
}

engine::Routine TweenMoveDynamic::Follow(TweenMoveDynamic* self) {
  for (;;) {
    self->FollowStep();
    self->passedDuration += static_cast<float>(engine::Time::deltaTime());
    co_await engine::NextFrame{};
  }
}

void TweenMoveDynamic::FollowStep() {
  if (!target || !follower) throw std::logic_error("TweenMoveDynamic: the target or follower was destroyed");
  engine::Vector3 goal = target->position() + offsetPos;
  if ((lastMoveTargetPos - goal).sqrMagnitude() < kSameGoalSqr) return;
  lastMoveTargetPos = goal;
  if (currentMoveTween) {
    tween::TweenPtr old = std::move(currentMoveTween);
    old->Kill(false);
  }
  currentMoveTween = tween::props::Move(follower.Get(), lastMoveTargetPos, duration - passedDuration);
  currentMoveTween->OnComplete([this] { OnMoveComplete(); });
}

void TweenMoveDynamic::OnMoveComplete() {
  if (moveCor.IsRunning()) StopRoutine(moveCor);
  moveCor = {};
  currentMoveTween.reset();
  if (follower) follower->SetPosition(lastMoveTargetPos);
  // Called straight through the reference: a Lua error goes to the tween
  // library's completion dispatch. A copy keeps the function alive even when
  // the callback starts a new move with another function.
  lua::LuaFunctionPtr callback = completeCallBack;
  if (callback && callback->IsAlive()) callback->Call(follower.Get());
}

void TweenMoveDynamic::OnDestroy() {
  if (currentMoveTween) {
    tween::TweenPtr old = std::move(currentMoveTween);
    old->Kill(false);
  }
  completeCallBack.reset();
}

std::unique_ptr<engine::Component> TweenMoveDynamic::Clone() const {
  auto copy = std::make_unique<TweenMoveDynamic>();
  copy->target = target;
  copy->duration = duration;
  copy->follower = follower;
  copy->offsetPos = offsetPos;
  return copy;
}

void TweenMoveDynamic::RemapReferences(const engine::CloneMap& map) {
  target = map.Map(target);
  follower = map.Map(follower);
}

}  // namespace ZuFramework
