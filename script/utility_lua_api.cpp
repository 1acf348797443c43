/*
 * Binds the static helpers of Utility to one Lua class, ZuFramework.Utility. Most entries are thin
 * lambdas that fix the argument types the binding must read from Lua and pass them straight on.
 * The helpers at the top do the conversions that are left: date tables to ZuDateTime, Lua
 * functions to std::function, core vectors to engine vectors, and new result tables. The adapter
 * keeps no state of its own, and bad input found here is reported by throwing.
 */
#include "script/utility_lua_api.h"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "core/utility.h"
#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/material.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture2d.h"
#include "lua/class_builder.h"
#include "lua/lua_ref.h"
#include "lua/lua_state.h"
#include "script/lua_function_helper.h"
#include "script/lua_manager.h"

namespace ZuFramework {

namespace {

// The scripts' date and time: a table as os.date("!*t") gives it (year,
// month, day, hour, min, sec), with an optional "msec"; taken as UTC.
ZuDateTime DateTimeOf(const lua::LuaTablePtr& t) {
  // Unlike a missing field, a missing table has no fallback, so a script that forgets the argument
  // gets an error and not the epoch.
  if (!t) throw std::invalid_argument("a date table {year, month, day, hour, min, sec} is needed");
  // Only a nil field takes the fallback. A field of another type still goes to Get<int>, so a
  // wrong type is not silently replaced. An empty table therefore means 1 January 1970, 00:00:00.
  const auto field = [&](const char* name, int fallback) {
    return t->TypeOf(name) == LUA_TNIL ? fallback : t->Get<int>(name);
  };
  using namespace std::chrono;
  const year_month_day date{year{field("year", 1970)}, month{static_cast<unsigned>(field("month", 1))},
                            day{static_cast<unsigned>(field("day", 1))}};
  // This has to come before sys_days, which would turn 30 February into a day in March without
  // complaint.
  if (!date.ok()) throw std::invalid_argument("not a calendar date");
  // The time fields are added as durations and are not range-checked, so they carry over. For
  // example {year=1970, month=1, day=2, hour=25} gives 86400 + 90000 = 176400 seconds, which is
  // 01:00 on 3 January. The milliseconds make the sum fine enough to keep "msec".
  const auto moment = sys_days{date} + hours{field("hour", 0)} + minutes{field("min", 0)} +
                      seconds{field("sec", 0)} + milliseconds{field("msec", 0)};
  return ZuDateTime{duration_cast<ZuTicks>(moment.time_since_epoch())};
}

// A missing function becomes an empty std::function, so the receiver can test for it as for any
// absent callback. Otherwise the closure holds the Lua handle for as long as the receiver keeps
// the callback, which may be long after the binding call has returned.
std::function<void()> Wrap(lua::LuaFunctionPtr function) {
  if (!function) return {};
  return [function = std::move(function)] { LuaFunctionHelper::Call(function); };
}

// Throws when no LuaManager exists, so callers can use the result without a null check.
lua::LuaTablePtr NewTable() {
  LuaManager* manager = LuaManager::Instance();
  if (manager == nullptr) throw std::logic_error("Utility: no LuaManager to make a table with");
  return manager->NewTable();
}

// Carries a core size over to the engine's vector type, which is what the size getters below
// return to Lua.
engine::Vector2 ToVector(ZuVector2 v) {
  return {v.x, v.y};
}

}  // namespace

// The strings are the names scripts call, so changing one breaks scripts even though the C++ still
// builds. Parameter types matter as much, since they decide what the binding converts. Arguments
// that may be left out are listed in lua::Defaults and stand at the end of the parameter list.
void RegisterUtilityLuaApi(lua::LuaState& state) {
  lua::ClassBuilder<Utility>(state, "ZuFramework.Utility")
      .StaticMethod("GetNowTimestamp", [] { return Utility::GetNowTimestamp(); })
      .StaticMethod(
          "ConvertUTCDateTimeToMillisecond",
          [](lua::LuaTablePtr t) { return Utility::ConvertUTCDateTimeToMillisecond(DateTimeOf(t)); })
      .StaticMethod("ConvertUTCDateTimeToSecond",
                    [](lua::LuaTablePtr t) { return Utility::ConvertUTCDateTimeToSecond(DateTimeOf(t)); })
      .StaticMethod("GetPlatformFolder",
                    [](int platform) {
                      // Scripts pass the platform as a plain number. The cast does not check it,
                      // so a number outside the enum reaches GetPlatformFolder unchanged.
                      return Utility::GetPlatformFolder(static_cast<engine::RuntimePlatform>(platform));
                    })
      .StaticMethod("IsAndroid", [] { return Utility::IsAndroid(); })
      .StaticMethod("IsiOS", [] { return Utility::IsiOS(); })
      .StaticMethod("IsMacOS", [] { return Utility::IsMacOS(); })
      .StaticMethod("IsWebGL", [] { return Utility::IsWebGL(); })
      .StaticMethod("GetGUID", [] { return Utility::GetGUID(); })
      .StaticMethod("GetResolution", [] { return ToVector(Utility::GetResolution()); })
      // Width and height as two numbers.
      .StaticMethod("GetCanvasSize",
                    [] {
                      // The size is read once, so both numbers belong to the same measurement. The
                      // tuple sets this entry apart from the other size getters, which return one
                      // vector.
                      const ZuVector2 size = Utility::GetCanvasSize();
                      return std::make_tuple(size.x, size.y);
                    })
      .StaticMethod("GetReferenceResolution", [] { return ToVector(Utility::GetReferenceResolution()); })
      .StaticMethod("GetFullScreenTargetSize", [] { return ToVector(Utility::GetFullScreenTargetSize()); })
      .StaticMethod("GetReferenceSafeArea", [] { return Utility::GetReferenceSafeArea(); })
      .StaticMethod("GetScreenAdaptiverCanvasSize",
                    [] { return ToVector(Utility::GetScreenAdaptiverCanvasSize()); })
      .StaticMethod("DeleteSavedFile", [](std::string path) { Utility::DeleteSavedFile(path); })
      .StaticMethod(
          "DeleteUnusedFiles",
          [](std::string folder, std::vector<std::string> kept) { Utility::DeleteUnusedFiles(folder, kept); })
      .StaticMethod("DeleteExpiredFile",
                    [](std::string folder, int limit) { Utility::DeleteExpiredFile(folder, limit); })
      .StaticMethod("ReadFileLuaByte", [](std::string path) { return Utility::ReadFileLuaByte(path); })
      .StaticMethod("EncodeUTF8String", [](lua::Bytes bytes) { return Utility::EncodeUTF8String(bytes); })
      .StaticMethod("DecodeBase64", [](std::string text) { return Utility::DecodeBase64(text); })
      .StaticMethod(
          "GetTransformPath",
          [](engine::Transform* t, bool editorOnly) { return Utility::GetTransformPath(t, editorOnly); },
          lua::Defaults(false))
      .StaticMethod("SetBehaviourEnabled", [](engine::GameObject* go, std::string type,
                                              bool on) { Utility::SetBehaviourEnabled(go, type, on); })
      .StaticMethod("SetMeshRenderColor",
                    [](engine::GameObject* go, engine::Color c) { Utility::SetMeshRenderColor(go, c); })
      .StaticMethod("SetMeshRenderColor",
                    [](engine::GameObject* go, std::vector<engine::Color> colors) {
                      // Second entry under the same Lua name: this one takes a list of colours,
                      // the one above a single colour. The argument type is all that tells them
                      // apart, so both signatures must stay distinct.
                      Utility::SetMeshRenderColor(go, colors);
                    })
      .StaticMethod("GetMeshMaterialColors",
                    [](engine::GameObject* go) { return Utility::GetMeshMaterialColors(go); })
      .StaticMethod(
          "MeshRendererFade",
          [](engine::GameObject* go, std::optional<std::vector<float>> alphas, float duration,
             lua::LuaFunctionPtr onComplete) {
            // An absent alpha list is passed on as an empty vector, and an absent callback as an
            // empty std::function through Wrap, so Utility gets ordinary values in both cases.
            Utility::MeshRendererFade(go, alphas.value_or(std::vector<float>{}), duration, Wrap(onComplete));
          },
          lua::Defaults(lua::LuaFunctionPtr{}))
      .StaticMethod("GetParticleSystemLifeTime",
                    [](engine::GameObject* go) { return Utility::GetParticleSystemLifeTime(go); })
      .StaticMethod("PlayParticles", [](engine::GameObject* go,
                                        lua::LuaFunctionPtr f) { Utility::PlayParticles(go, Wrap(f)); })
      .StaticMethod("Set3DParticlesOrder",
                    [](engine::GameObject* go, int order) { Utility::Set3DParticlesOrder(go, order); })
      .StaticMethod("SyncAnimatorState",
                    [](engine::Animator* source, engine::Animator* target, std::vector<std::string> names,
                       int layer) { return Utility::SyncAnimatorState(source, target, names, layer); })
      .StaticMethod("ExecuteProcess",
                    [](std::string path, std::string args) { return Utility::ExecuteProcess(path, args); })
      .StaticMethod(
          "ScreenPointToLocalPoint",
          [](ui::RectTransform* rect, engine::Vector2 point, engine::Camera* camera) {
            // The camera may be left out, in which case Utility receives a null pointer.
            return Utility::ScreenPointToLocalPoint(rect, point, camera);
          },
          lua::Defaults(static_cast<engine::Camera*>(nullptr)))
      .StaticMethod("ScreenPointToLocalPoints",
                    [](engine::Vector2 point, engine::Camera* camera, std::vector<ui::RectTransform*> rects) {
                      // Here the camera stands before the list of rects and has no default, unlike
                      // in ScreenPointToLocalPoint, so the argument order differs between the two.
                      return Utility::ScreenPointToLocalPoints(point, camera, rects);
                    })
      .StaticMethod("GetWorldCorners",
                    [](engine::GameObject* go) -> lua::LuaTablePtr {
                      // The corners are fetched before a table is made, so an object without
                      // corners costs no table and does not need a LuaManager. The script then
                      // gets nil.
                      const auto corners = Utility::GetWorldCorners(go);
                      if (!corners) return nullptr;
                      auto table = NewTable();
                      // Lua lists start at 1, so corner 0 goes to key 1 and corner 3 to key 4.
                      // With that shift ipairs and the length operator see all four.
                      for (int i = 0; i < 4; ++i) table->Set(static_cast<lua_Integer>(i + 1), (*corners)[i]);
                      return table;
                    })
      .StaticMethod("ForceRebuildLayoutImmediate",
                    [](ui::RectTransform* rect) { Utility::ForceRebuildLayoutImmediate(rect); })
      .StaticMethod(
          "SaveTexture2D",
          [](std::string path, ui::Texture2D* texture, std::string extension) {
            // Utility takes the texture by reference, so a null pointer has to be stopped before
            // it is dereferenced in the next call.
            if (texture == nullptr) throw std::invalid_argument("SaveTexture2D: no texture");
            Utility::SaveTexture2D(path, *texture, extension);
          },
          lua::Defaults(std::string()))
      .StaticMethod("SetOverrideSorting", [](engine::GameObject* go, bool block,
                                             int order) { Utility::SetOverrideSorting(go, block, order); })
      .StaticMethod("ResetOverrideSorting", [](engine::GameObject* go) { Utility::ResetOverrideSorting(go); })
      .StaticMethod("GetOrAddCanvasGroup",
                    [](engine::GameObject* go) { return Utility::GetOrAddCanvasGroup(go); })
      .StaticMethod("SetMaterial",
                    [](engine::GameObject* go, std::shared_ptr<engine::Material> material) {
                      // The lambda owns its copy of the shared pointer and moves it on, which
                      // hands over that share of ownership without another count.
                      Utility::SetMaterial(go, std::move(material));
                    })
      .StaticMethod(
          "GetTextPreferredWidth",
          [](engine::GameObject* go, std::string text) { return Utility::GetTextPreferredWidth(go, text); })
      .StaticMethod("SetTextAlignment",
                    [](engine::GameObject* go, int a) { Utility::SetTextAlignment(go, a); })
      .StaticMethod("SetSkeletonGraphicAlpha",
                    [](engine::GameObject* go, float alpha) { Utility::SetSkeletonGraphicAlpha(go, alpha); })
      .StaticMethod("GetAtlasSprites",
                    [](ui::SpriteAtlas* atlas) {
                      // Without a LuaManager this throws before the atlas is looked at. An atlas
                      // that yields no sprites gives an empty table, not nil.
                      auto table = NewTable();
                      for (const auto& [key, sprite] : Utility::GetAtlasSprites(atlas))
                        table->Set(key, sprite);
                      // The handle is returned unreleased because the binding still needs it to
                      // pass the table to the script.
                      return table;
                    })
      .StaticMethod("CheckEditorDebugFile", [] { Utility::CheckEditorDebugFile(); });
}

}  // namespace ZuFramework
