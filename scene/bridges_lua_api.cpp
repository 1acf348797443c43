// The coin burst, the follow tween and the scene event bridges for the
// scripts: ZuFramework.GameConst, ZuFramework.AnimatCoin,
// ZuFramework.CoinParticleAnimat, ZuFramework.TweenMoveDynamic,
// ZuFramework.AniEventHandler, ZuFramework.AnimationLuaCallback,
// ZuFramework.CollisionTriggerUtility, ZuFramework.DragListener and
// ZuFramework.ZuMeshText.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/text_label.h"
#include "engine/transform.h"
#include "engine/ui/sprite.h"
#include "lua/class_builder.h"
#include "lua/lua.h"
#include "scene/animation_callbacks.h"
#include "scene/coin_particle_animat.h"
#include "scene/collision_trigger_utility.h"
#include "scene/drag_listener.h"
#include "scene/handle_property.h"
#include "scene/lua_api_parts.h"
#include "scene/tween_move_dynamic.h"
#include "scene/zu_mesh_text.h"

namespace ZuFramework::Scene {

namespace {

using lua::LuaFunctionPtr;
using lua::LuaTablePtr;

void CoinApi(lua::LuaState& state) {
  // Only a getter is registered, so a script has no setter for the resolution here. The lambda
  // reads the static at each access instead of storing its value at registration.
  lua::ClassBuilder<GameConst>(state, "ZuFramework.GameConst").StaticProperty("ReferenceResolution", [] {
    return GameConst::ReferenceResolution;
  });

  using A = AnimatCoin;
  lua::ClassBuilder<A> coin(state, "ZuFramework.AnimatCoin");
  // HandleProperty is a free function that takes the builder, so the builder needs a name and the
  // chain of calls starts again after it. Object handles go this way, plain values through Field.
  HandleProperty(coin, "GoCoin", &A::GoCoin);
  // X, Y and Scale are not stored in the coin: they go through the transform of GoCoin. A script
  // that uses them after the coin object is gone gets the logic_error thrown by Local, while the
  // plain fields stay readable. Scale has a setter alone because the coin keeps no single scale
  // value to return.
  coin.Field("CurFrame", &A::CurFrame)
      .Field("Gravity", &A::Gravity)
      .Field("Time", &A::Time)
      .Field("FrameInterval", &A::FrameInterval)
      .Field("CurSpeedX", &A::CurSpeedX)
      .Field("CurSpeedY", &A::CurSpeedY)
      .Field("StartZ", &A::StartZ)
      .Field("Z", &A::Z)
      .Field("Vz", &A::Vz)
      .Field("Az", &A::Az)
      .Field("XEaseRate", &A::XEaseRate)
      .Field("YEaseRate", &A::YEaseRate)
      .Field("ZEaseRate", &A::ZEaseRate)
      .Field("CoinMaxWidth", &A::CoinMaxWidth)
      .Field("CoinMaxHeight", &A::CoinMaxHeight)
      .Field("LeftBound", &A::LeftBound)
      .Field("RightBound", &A::RightBound)
      .Field("BottomBound", &A::BottomBound)
      .Field("isTweening", &A::isTweening)
      .Field("IsComplete", &A::IsComplete)
      .Property("X", &A::X, &A::SetX)
      .Property("Y", &A::Y, &A::SetY)
      .WriteOnlyProperty("Scale", &A::SetScale);

  using C = CoinParticleAnimat;
  lua::ClassBuilder<C> b(state, "ZuFramework.CoinParticleAnimat");
  b.Base<engine::Component>()
      .Field("_startEmit", &C::_startEmit)
      .Field("_coinNumRate", &C::_coinNumRate)
      .Field("_emitSpeed", &C::_emitSpeed)
      .Field("_startZ", &C::_startZ)
      .Field("_endZ", &C::_endZ)
      .Field("_maxCoinNum", &C::_maxCoinNum)
      .Field("_minCoinNum", &C::_minCoinNum)
      .Field("_emitDegree", &C::_emitDegree)
      .Field("_emitAreaWidth", &C::_emitAreaWidth)
      .Field("_emitAreaHeight", &C::_emitAreaHeight)
      .Field("_xMaxSpeed", &C::_xMaxSpeed)
      .Field("_ySpeedAdjust", &C::_ySpeedAdjust)
      .Field("_targetEndScale", &C::_targetEndScale)
      .Field("_yStartPosOffset", &C::_yStartPosOffset)
      .Field("_isEulerAngles", &C::_isEulerAngles);
  HandleProperty(b, "_coinContainer", &C::_coinContainer);
  b.Field("_coinFrames", &C::_coinFrames);
  // The pool is a list of object handles, so it takes the list form of the handle helper; a plain
  // Field is used for the sprite list just above.
  HandleListProperty(b, "_coinObjList", &C::_coinObjList);
  // _animatCoins has a getter alone, and its lambda returns the vector by value. The result is a
  // snapshot: changing that list does not change which coins the component steps, though its
  // entries point to the same coins.
  b.Field("_flyTimeScale", &C::_flyTimeScale)
      .Field("_gravity", &C::_gravity)
      .Field("_collectEaseType", &C::_collectEaseType)
      .Field("_coinNum", &C::_coinNum)
      .Field("_startPos", &C::_startPos)
      .Field("_dstPos", &C::_dstPos)
      .Field("_collectDelay", &C::_collectDelay)
      .Field("_isCollect", &C::_isCollect)
      .Property("_animatCoins", [](const C& c) { return c._animatCoins; })
      .Property("_bezierMovePosList",
                [](const C& c) {
                  // The point list is held by pointer and is null until a configuration gives
                  // offsets. Null becomes an empty optional here instead of being dereferenced;
                  // otherwise the points are copied, so the caller's list is separate from the one
                  // the flights use.
                  return c._bezierMovePosList ? std::optional(*c._bezierMovePosList) : std::nullopt;
                })
      .Field("_time", &C::_time)
      .Field("_isCalledEnd", &C::_isCalledEnd)
      .Field("_startTriggered", &C::_startTriggered)
      .Method("SetConfig", [](C& c, LuaTablePtr config) { c.SetConfig(config); })
      .Method("SetCallback", [](C& c, LuaFunctionPtr callback) { c.SetCallback(std::move(callback)); })
      .Method("Play", &C::Play)
      .Method("EnableCollect", &C::EnableCollect);
}

void FollowApi(lua::LuaState& state) {
  using C = TweenMoveDynamic;
  lua::ClassBuilder<C> b(state, "ZuFramework.TweenMoveDynamic");
  b.Base<engine::Component>();
  // The two object handles, target and follower, are registered through HandleProperty between the
  // plain fields, which is why this chain is split.
  HandleProperty(b, "target", &C::target);
  b.Field("duration", &C::duration);
  HandleProperty(b, "follower", &C::follower);
  b.Field("passedDuration", &C::passedDuration)
      .Field("lastMoveTargetPos", &C::lastMoveTargetPos)
      .Field("offsetPos", &C::offsetPos)
      .Method("SetParam", &C::SetParam)
      .Method("StartTweenMove", [](C& c, LuaFunctionPtr callBack) { c.StartTweenMove(std::move(callBack)); });
}

void AnimationApi(lua::LuaState& state) {
  using H = AniEventHandler;
  // trigger1 and trigger2 are not registered. A script that wants other trigger functions has to
  // call SetLuaTable, since that is where they are looked up; putting a new function into the
  // table later does not reach the handler by itself.
  lua::ClassBuilder<H>(state, "ZuFramework.AniEventHandler")
      .Base<engine::Component>()
      .Field("MLuaTable", &H::MLuaTable)
      .Method("SetLuaTable", [](H& h, LuaTablePtr table) { h.SetLuaTable(std::move(table)); })
      .Method("AniEventTrigger1", &H::AniEventTrigger1)
      .Method("AniEventTrigger2", &H::AniEventTrigger2);
  using A = AnimationLuaCallback;
  // The function fields have setters but no getters here. A function passed to a setter is owned
  // by the component from then on and is released when replaced, so a script should not hand the
  // same one to two components. The callback methods are registered as well, which lets a script
  // fire an event by hand.
  lua::ClassBuilder<A>(state, "ZuFramework.AnimationLuaCallback")
      .Base<engine::Component>()
      .Method("SetLuaFunction", [](A& a, LuaFunctionPtr f) { a.SetLuaFunction(std::move(f)); })
      .Method("SetLuaFunctionFloat", [](A& a, LuaFunctionPtr f) { a.SetLuaFunctionFloat(std::move(f)); })
      .Method("SetLuaFunctionInt", [](A& a, LuaFunctionPtr f) { a.SetLuaFunctionInt(std::move(f)); })
      .Method("SetLuaFunctionString", [](A& a, LuaFunctionPtr f) { a.SetLuaFunctionString(std::move(f)); })
      .Method("LuaCallback", &A::LuaCallback)
      .Method("LuaCallbackFloat", &A::LuaCallbackFloat)
      .Method("LuaCallbackInt", &A::LuaCallbackInt)
      .Method("LuaCallbackString", &A::LuaCallbackString);
}

template <class B>
void HostCallback(B& b, const char* name,
                  CollisionTriggerUtility::VoidDelegate CollisionTriggerUtility::*field) {
  // The member pointer is captured by value because the setter runs long after the table in
  // CollisionApi has gone out of scope. Assignment replaces the previous delegate, so each event
  // has one host delegate at a time.
  b.WriteOnlyProperty(name, [field](CollisionTriggerUtility& c, CollisionTriggerUtility::VoidDelegate d) {
    c.*field = std::move(d);
  });
}

void CollisionApi(lua::LuaState& state) {
  using C = CollisionTriggerUtility;
  lua::ClassBuilder<C> b(state, "ZuFramework.CollisionTriggerUtility");
  b.Base<engine::Component>()
      .Field("mLt", &C::mLt)
      .StaticMethod("Get",
                    [](engine::Transform* t, LuaTablePtr table) { return C::Get(t, std::move(table)); })
      .Method("Reset", &C::Reset);
  // Ties together the two ways to listen to one event: a host delegate and a Lua function, each
  // with its script name and the member that stores it.
  struct Pair {
    const char* host;
    C::VoidDelegate C::*hostField;
    const char* lua;
    LuaFunctionPtr C::*luaField;
  };
  // One row per event, first the 2D ones and then their 3D counterparts. A new event needs a row
  // here to be visible to scripts. The names are string literals, so they stay valid after this
  // local array is gone.
  const Pair pairs[] = {
      {"onTriggerEnter2D", &C::onTriggerEnter2D, "onTriggerEnter2DLua", &C::onTriggerEnter2DLua},
      {"onTriggerExit2D", &C::onTriggerExit2D, "onTriggerExit2DLua", &C::onTriggerExit2DLua},
      {"onTriggerStay2D", &C::onTriggerStay2D, "onTriggerStay2DLua", &C::onTriggerStay2DLua},
      {"onCollisionEnter2D", &C::onCollisionEnter2D, "onCollisionEnter2DLua", &C::onCollisionEnter2DLua},
      {"onCollisionExit2D", &C::onCollisionExit2D, "onCollisionExit2DLua", &C::onCollisionExit2DLua},
      {"onCollisionStay2D", &C::onCollisionStay2D, "onCollisionStay2DLua", &C::onCollisionStay2DLua},
      {"onTriggerEnter", &C::onTriggerEnter, "onTriggerEnterLua", &C::onTriggerEnterLua},
      {"onTriggerExit", &C::onTriggerExit, "onTriggerExitLua", &C::onTriggerExitLua},
      {"onTriggerStay", &C::onTriggerStay, "onTriggerStayLua", &C::onTriggerStayLua},
      {"onCollisionEnter", &C::onCollisionEnter, "onCollisionEnterLua", &C::onCollisionEnterLua},
      {"onCollisionExit", &C::onCollisionExit, "onCollisionExitLua", &C::onCollisionExitLua},
      {"onCollisionStay", &C::onCollisionStay, "onCollisionStayLua", &C::onCollisionStayLua},
  };
  // The halves of a row are registered differently: the delegate can only be assigned, while the
  // Lua function is an ordinary field.
  for (const Pair& p : pairs) {
    HostCallback(b, p.host, p.hostField);
    b.Field(p.lua, p.luaField);
  }
}

void DragAndTextApi(lua::LuaState& state) {
  using D = DragListener;
  lua::ClassBuilder<D>(state, "ZuFramework.DragListener")
      .Base<engine::Component>()
      .Field("onBeginDrag", &D::onBeginDrag)
      .Field("onDrag", &D::onDrag)
      .Field("onEndDrag", &D::onEndDrag);
  using T = ZuMeshText;
  // The base is the text label and not the plain component as for the other bridges, because this
  // type adds its outline fields on top of a label.
  lua::ClassBuilder<T>(state, "ZuFramework.ZuMeshText")
      .Base<engine::TextLabel>()
      .Field("outlineEnable", &T::outlineEnable)
      .Field("outlineColor", &T::outlineColor)
      .Field("outlineThickness", &T::outlineThickness);
}

}  // namespace

// The one function here visible outside the unnamed namespace. The groups share nothing but the
// Lua state, each making its own builders.
void RegisterBridgesLuaApi(lua::LuaState& state) {
  CoinApi(state);
  FollowApi(state);
  AnimationApi(state);
  CollisionApi(state);
  DragAndTextApi(state);
}

}  // namespace ZuFramework::Scene
