// CollisionTriggerUtility: forwards the twelve contact events of its object
// (trigger and collision enter, exit and stay, in 2D and 3D) to a host
// callback and then to a Lua function, each event to its own pair only.
// The Lua function gets (mLt, the other object); a Lua error goes on to the
// engine's contact dispatch, which logs it. Main thread only.
//
//   local u = ZuFramework.CollisionTriggerUtility.Get(go.transform, self)
//   u.onTriggerEnterLua = self.OnCoinTouched     -- called as self:OnCoinTouched(other)
//   u.onTriggerEnter = function(me, it) end      -- a host callback, run first
#pragma once

#include <functional>
#include <memory>

#include "engine/collision.h"
#include "engine/component.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

class CollisionTriggerUtility : public engine::Component, public engine::CollisionListener {
 public:
  // me: the component's object; it: the other object.
  using VoidDelegate = std::function<void(engine::GameObject* me, engine::GameObject* it)>;

  lua::LuaTablePtr mLt;
  VoidDelegate onTriggerEnter2D, onTriggerExit2D, onTriggerStay2D;
  VoidDelegate onCollisionEnter2D, onCollisionExit2D, onCollisionStay2D;
  lua::LuaFunctionPtr onTriggerEnter2DLua, onTriggerExit2DLua, onTriggerStay2DLua;
  lua::LuaFunctionPtr onCollisionEnter2DLua, onCollisionExit2DLua, onCollisionStay2DLua;
  VoidDelegate onTriggerEnter, onTriggerExit, onTriggerStay;
  VoidDelegate onCollisionEnter, onCollisionExit, onCollisionStay;
  lua::LuaFunctionPtr onTriggerEnterLua, onTriggerExitLua, onTriggerStayLua;
  lua::LuaFunctionPtr onCollisionEnterLua, onCollisionExitLua, onCollisionStayLua;

  // The component on the transform's object (added when there is none),
  // with mLt set to the table. A null transform is std::invalid_argument.
  static CollisionTriggerUtility* Get(engine::Transform* transform, lua::LuaTablePtr table);
  // Clears all 25 fields; the references dropped free their slots.
  void Reset();

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  void OnTriggerStay(engine::Collider* other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  void OnTriggerExit2D(engine::Collider2D* other) override;
  void OnTriggerStay2D(engine::Collider2D* other) override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
  void OnCollisionExit2D(const engine::Collision2D& collision) override;
  void OnCollisionStay2D(const engine::Collision2D& collision) override;

  void OnDestroy() override { Reset(); }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::make_unique<CollisionTriggerUtility>();
  }

 private:
  void Raise(const VoidDelegate& host, const lua::LuaFunctionPtr& func, engine::GameObject* other);
};

}  // namespace ZuFramework
