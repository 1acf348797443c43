// TweenMoveDynamic: moves a follower onto a target that may itself move, so
// that it arrives a set number of seconds after the start whatever the
// target does meanwhile. Each frame in which the goal (target + offset) has
// changed, the running world-position tween is replaced by one towards the
// new goal over the time still left; on completion the follower is put on
// the goal and the Lua callback gets the follower's transform. Main thread
// only.
//
//   local mover = go:AddComponent(typeof(ZuFramework.TweenMoveDynamic))
//   mover:SetParam(target, follower, 0.6, Vector3(0, 1, 0))
//   mover:StartTweenMove(function(t) print("arrived", t.name) end)
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/transform.h"
#include "engine/vector.h"
#include "lua/lua_ref.h"
#include "tween/tween_base.h"

namespace ZuFramework {

class TweenMoveDynamic : public engine::Component {
 public:
  engine::Handle<engine::Transform> target;
  float duration = 0;
  engine::Handle<engine::Transform> follower;
  float passedDuration = 0;
  engine::Vector3 lastMoveTargetPos;
  engine::Vector3 offsetPos;
  tween::TweenPtr currentMoveTween;
  engine::RoutineHandle moveCor;
  lua::LuaFunctionPtr completeCallBack;

  void SetParam(engine::Transform* target, engine::Transform* follower, float duration,
                engine::Vector3 offsetPos);
  // Stores the callback (the one replaced is released), stops a running
  // follow and starts a new one, whose first step runs here. Without a target
  // or follower it is std::logic_error, raised to the calling script.
  void StartTweenMove(lua::LuaFunctionPtr callBack);

  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  static engine::Routine Follow(TweenMoveDynamic* self);
  // One step of the follow: restarts the move when the goal has changed.
  void FollowStep();
  void OnMoveComplete();
};

}  // namespace ZuFramework
