/*
 * Routes each contact event of the object to the callbacks stored for that event. The twelve
 * engine overrides differ only in which pair of fields they pass on and in how they reach the
 * other object; the calling order and the protection against changes made by a callback lie in
 * Raise alone. Get attaches the component or finds the one already there, and Reset empties it.
 * Callbacks are public fields, so callers assign them directly after Get.
 */
#include "scene/collision_trigger_utility.h"

#include <stdexcept>
#include <utility>

#include "engine/collider.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "lua/lua.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {
// A null collider becomes a null object, so an event without a collider still reaches the
// callbacks, with null as the other object.
engine::GameObject* ObjectOf(engine::Component* c) {
  return c != nullptr ? c->gameObject() : nullptr;
}
}  // namespace

// A second call for the same object swaps only mLt and keeps the callbacks already set. Lua
// functions assigned earlier then receive the new table as their self.
CollisionTriggerUtility* CollisionTriggerUtility::Get(engine::Transform* transform, lua::LuaTablePtr table) {
  ZU_DCHECK_MAIN_THREAD();
  if (transform == nullptr) throw std::invalid_argument("CollisionTriggerUtility.Get: no transform");
  engine::GameObject* go = transform->gameObject();
  auto* utility = go->GetComponent<CollisionTriggerUtility>();
  if (utility == nullptr) utility = go->AddComponent<CollisionTriggerUtility>();
  utility->mLt = std::move(table);
  return utility;
}

void CollisionTriggerUtility::Reset() {
  ZU_DCHECK_MAIN_THREAD();
  mLt.reset();
  // An event added to the class must be listed here and in the Lua list below, or its callback
  // would survive a Reset.
  for (VoidDelegate* host : {&onTriggerEnter2D, &onTriggerExit2D, &onTriggerStay2D, &onCollisionEnter2D,
                             &onCollisionExit2D, &onCollisionStay2D, &onTriggerEnter, &onTriggerExit,
                             &onTriggerStay, &onCollisionEnter, &onCollisionExit, &onCollisionStay})
    *host = nullptr;
  for (lua::LuaFunctionPtr* func :
       {&onTriggerEnter2DLua, &onTriggerExit2DLua, &onTriggerStay2DLua, &onCollisionEnter2DLua,
        &onCollisionExit2DLua, &onCollisionStay2DLua, &onTriggerEnterLua, &onTriggerExitLua,
        &onTriggerStayLua, &onCollisionEnterLua, &onCollisionExitLua, &onCollisionStayLua})
    func->reset();
}

void CollisionTriggerUtility::Raise(const VoidDelegate& host, const lua::LuaFunctionPtr& func,
                                    engine::GameObject* other) {
  // Copies: a callback may reset or replace the fields while it runs.
  VoidDelegate h = host;
  // func refers to a field of this component. If the host callback calls Reset, the copies keep
  // the function and its table, so the Lua half of the current event still runs with the old pair.
  lua::LuaFunctionPtr f = func;
  lua::LuaTablePtr self = mLt;
  if (h) h(gameObject(), other);
  // Liveness is asked after the host call, so a reference that dies during that call is skipped.
  if (f && f->IsAlive()) f->Call(self, other);
}

void CollisionTriggerUtility::OnTriggerEnter(engine::Collider* other) {
  Raise(onTriggerEnter, onTriggerEnterLua, ObjectOf(other));
}
void CollisionTriggerUtility::OnTriggerExit(engine::Collider* other) {
  Raise(onTriggerExit, onTriggerExitLua, ObjectOf(other));
}
void CollisionTriggerUtility::OnTriggerStay(engine::Collider* other) {
  Raise(onTriggerStay, onTriggerStayLua, ObjectOf(other));
}
// A collision already carries the other object, so ObjectOf is not needed here.
void CollisionTriggerUtility::OnCollisionEnter(const engine::Collision& c) {
  Raise(onCollisionEnter, onCollisionEnterLua, c.gameObject);
}
void CollisionTriggerUtility::OnCollisionExit(const engine::Collision& c) {
  Raise(onCollisionExit, onCollisionExitLua, c.gameObject);
}
void CollisionTriggerUtility::OnCollisionStay(const engine::Collision& c) {
  Raise(onCollisionStay, onCollisionStayLua, c.gameObject);
}
void CollisionTriggerUtility::OnTriggerEnter2D(engine::Collider2D* other) {
  Raise(onTriggerEnter2D, onTriggerEnter2DLua, ObjectOf(other));
}
void CollisionTriggerUtility::OnTriggerExit2D(engine::Collider2D* other) {
  Raise(onTriggerExit2D, onTriggerExit2DLua, ObjectOf(other));
}
void CollisionTriggerUtility::OnTriggerStay2D(engine::Collider2D* other) {
  Raise(onTriggerStay2D, onTriggerStay2DLua, ObjectOf(other));
}
void CollisionTriggerUtility::OnCollisionEnter2D(const engine::Collision2D& c) {
  Raise(onCollisionEnter2D, onCollisionEnter2DLua, c.gameObject);
}
void CollisionTriggerUtility::OnCollisionExit2D(const engine::Collision2D& c) {
  Raise(onCollisionExit2D, onCollisionExit2DLua, c.gameObject);
}
void CollisionTriggerUtility::OnCollisionStay2D(const engine::Collision2D& c) {
  Raise(onCollisionStay2D, onCollisionStay2DLua, c.gameObject);
}

}  // namespace ZuFramework
