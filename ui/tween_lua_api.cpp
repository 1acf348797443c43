/*
 * Publishes the tween wrappers, the library's tween types and its enumerations to Lua.
 * RegisterTweenLuaApi runs four steps on one state: library types and number tables, then the
 * common wrapper, then its two derived wrappers. A script gets a wrapper from New, which goes
 * through Held to share ownership of an existing library tween; Sequence also has a New without
 * arguments that starts an empty sequence. Setters such as SetDelay return the wrapper they were
 * called on, so a script can chain them.
 */
#include "ui/tween_lua_api.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/animation_curve.h"
#include "lua/class_builder.h"
#include "tween/motion_modes.h"
#include "ui/tween.h"

namespace ZuFramework::UIKit {

namespace {

using lua::LuaFunctionPtr;

// A library tween pushed back by a script, as the wrappers hold it.
::tween::TweenPtr Held(::tween::TweenBase* tween) {
  // shared_from_this joins the ownership the tween already has; a second shared_ptr made from the
  // raw pointer would delete it twice. The tween must therefore be held by a shared_ptr already.
  // Null stays null, and the wrapper then reports its calls as made on no tween.
  return tween ? tween->shared_from_this() : nullptr;
}

// A table of names to numbers at a dotted path.
void PublishEnum(lua::LuaState& state, std::string_view path,
                 std::initializer_list<std::pair<const char*, std::uint32_t>> values) {
  lua_State* L = state.L();
  lua_createtable(L, 0, static_cast<int>(values.size()));  // Stack: enum
  for (const auto& [name, number] : values) {
    lua_pushnumber(L, number);  // Stack: enum, number
    lua_setfield(L, -2, name);  // Stack: enum
  }
  state.SetGlobalFromTop(path);  // Stack: (empty)
}

void PublishEases(lua::LuaState& state) {
  lua_State* L = state.L();
  const auto& names = ::tween::EaseNames();
  lua_createtable(L, 0, static_cast<int>(names.size()));  // Stack: eases
  for (std::size_t id = 0; id < names.size(); ++id) {
    // The position in EaseNames is the number scripts pass to SetEase, so the order of that table
    // is part of the script interface.
    lua_pushnumber(L, static_cast<lua_Number>(id));       // Stack: eases, id
    // lua_setfield needs a string ending in a zero byte; the temporary std::string supplies one
    // and lives until the call returns.
    lua_setfield(L, -2, std::string(names[id]).c_str());  // Stack: eases
  }
  state.SetGlobalFromTop("Tween.Ease");  // Stack: (empty)
}

void RegisterLibraryTypes(lua::LuaState& state) {
  lua::ClassBuilder<::tween::TweenBase>(state, "Tween.TweenBase").PushAsRuntimeClass();
  lua::ClassBuilder<::tween::ValueTween>(state, "Tween.ValueTween").Base<::tween::TweenBase>();
  lua::ClassBuilder<::tween::TweenSequence>(state, "Tween.TweenSequence").Base<::tween::TweenBase>();
  PublishEases(state);
  PublishEnum(state, "Tween.LoopType", {{"Restart", 0}, {"Yoyo", 1}, {"Incremental", 2}});
  PublishEnum(state, "Tween.RotateMode",
              {{"Fast", 0}, {"FastBeyond360", 1}, {"WorldAxisAdd", 2}, {"LocalAxisAdd", 3}});
  PublishEnum(state, "Tween.PathType",
              {{"CatmullRom", static_cast<std::uint32_t>(::tween::PathType::CatmullRom)}});
  PublishEnum(state, "Tween.PathMode", {{"Full3D", static_cast<std::uint32_t>(::tween::PathMode::Full3D)}});
}

void RegisterTween(lua::LuaState& state) {
  // Overloaded members have no single address to pass to Method, so timeScale, SetLoops,
  // SetAutoKill, Complete and Kill go through lambdas. The chaining ones spell out Tween& as
  // return type: without it they would return a copy of the wrapper. GetTween's lambda does return
  // by value, which gives the script its own share in the tween.
  lua::ClassBuilder<Tween>(state, "ZuFramework.Tween")
      .PushAsRuntimeClass()
      .StaticMethod("New", [](::tween::TweenBase* t) { return std::make_shared<Tween>(Held(t)); })
      .Method("GetTween", [](Tween& t) { return t.GetTween(); })
      .Property(
          "timeScale", [](const Tween& t) { return t.timeScale(); },
          [](Tween& t, float scale) { t.timeScale(scale); })
      .Method("IsComplete", &Tween::IsComplete)
      .Method("IsPlaying", &Tween::IsPlaying)
      .Method("Duration", &Tween::Duration)
      .Method("CompletedLoops", &Tween::CompletedLoops)
      .Method("SetDelay", &Tween::SetDelay)
      .Method("SetEase", &Tween::SetEase)
      .Method("SetCurve", &Tween::SetCurve)
      .Method("SetLoops", [](Tween& t, int loops) -> Tween& { return t.SetLoops(loops); })
      .Method("SetLoops",
              [](Tween& t, int loops, std::uint32_t type) -> Tween& { return t.SetLoops(loops, type); })
      .Method("SetAutoKill", [](Tween& t) -> Tween& { return t.SetAutoKill(); })
      .Method("SetAutoKill", [](Tween& t, bool on) -> Tween& { return t.SetAutoKill(on); })
      .Method("Play", &Tween::Play)
      .Method("Pause", &Tween::Pause)
      .Method("Restart", &Tween::Restart)
      .Method("Rewind", &Tween::Rewind)
      .Method("Complete", [](Tween& t) -> Tween& { return t.Complete(); })
      .Method("Complete", [](Tween& t, bool withCallbacks) -> Tween& { return t.Complete(withCallbacks); })
      .Method("Kill", [](Tween& t) -> Tween& { return t.Kill(); })
      .Method("Kill", [](Tween& t, bool complete) -> Tween& { return t.Kill(complete); })
      .Method("OnStart", &Tween::OnStart)
      .Method("OnPlay", &Tween::OnPlay)
      .Method("OnUpdate", &Tween::OnUpdate)
      .Method("OnStepComplete", &Tween::OnStepComplete)
      .Method("OnComplete", &Tween::OnComplete)
      .Method("AddOnComplete", &Tween::AddOnComplete)
      .Method("OnPause", &Tween::OnPause)
      .Method("OnRewind", &Tween::OnRewind)
      .Method("OnKill", &Tween::OnKill);
}

void RegisterTweener(lua::LuaState& state) {
  // The tweener property casts the shared pointer instead of using the raw one from
  // Tweener::tweener, so its result shares ownership of the tween.
  lua::ClassBuilder<Tweener>(state, "ZuFramework.Tweener")
      .Base<Tween>()
      .StaticMethod("New", [](::tween::TweenBase* t) { return std::make_shared<Tweener>(Held(t)); })
      .Property("tweener",
                [](Tweener& t) { return std::dynamic_pointer_cast<::tween::ValueTween>(t.GetTween()); })
      .Method("From", &Tweener::From);
}

void RegisterSequence(lua::LuaState& state) {
  // Given a tween, New wraps it without checking its kind; for one that is no sequence, the
  // sequence property gives an empty pointer.
  lua::ClassBuilder<Sequence>(state, "ZuFramework.Sequence")
      .Base<Tween>()
      .StaticMethod("New", [] { return std::make_shared<Sequence>(); })
      .StaticMethod("New", [](::tween::TweenBase* t) { return std::make_shared<Sequence>(Held(t)); })
      .Property("sequence",
                [](Sequence& s) { return std::dynamic_pointer_cast<::tween::TweenSequence>(s.GetTween()); })
      .Method("Append", &Sequence::Append)
      .Method("AppendCallback", &Sequence::AppendCallback)
      .Method("AppendInterval", &Sequence::AppendInterval)
      .Method("Insert", &Sequence::Insert)
      .Method("InsertCallback", &Sequence::InsertCallback);
}

}  // namespace

void RegisterTweenLuaApi(lua::LuaState& state) {
  RegisterLibraryTypes(state);
  RegisterTween(state);
  RegisterTweener(state);
  RegisterSequence(state);
}

}  // namespace ZuFramework::UIKit
