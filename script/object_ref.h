// ObjectRef: a reference to "any engine object or asset" as templates and
// view descriptors hold one: a scene object or component (held weakly), or a
// shared asset (sprite, sprite atlas, texture, font, object template).
//
//   ObjectRef icon = ObjectRef(atlas);             // std::shared_ptr<ui::SpriteAtlas>
//   if (!IsMissing(icon)) lua::Push(L, icon);      // the matching host object
//
// Pushing one gives the registered class of what it holds (nil when missing).
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <variant>

#include "engine/object.h"
#include "lua/stack.h"

namespace engine {
class ObjectTemplate;
}
namespace ui {
class Sprite;
class SpriteAtlas;
class Texture2D;
class Font;
}  // namespace ui

namespace ZuFramework {

using ObjectRef = std::variant<std::monostate, engine::Handle<engine::Object>, std::shared_ptr<ui::Sprite>,
                               std::shared_ptr<ui::SpriteAtlas>, std::shared_ptr<ui::Texture2D>,
                               std::shared_ptr<ui::Font>, std::shared_ptr<const engine::ObjectTemplate>>;

// Nothing held, a null asset, or a destroyed engine object.
bool IsMissing(const ObjectRef& ref);
// The sprite atlas held, or null (the exact atlas type only).
std::shared_ptr<ui::SpriteAtlas> AsSpriteAtlas(const ObjectRef& ref);
// The engine's instance id of an engine object; 0 for an asset or nothing.
std::uint64_t InstanceIdOf(const ObjectRef& ref);
// The dynamic type of the held value; none when missing.
std::optional<std::type_index> TypeOf(const ObjectRef& ref);
// Pushes the held value (nil when missing).
void PushObjectRef(lua_State* L, const ObjectRef& ref);

// Reads a host object of one of the kinds above (nil: nothing); any other
// value is lua::ConversionError.
ObjectRef ReadObjectRef(lua_State* L, int idx);

}  // namespace ZuFramework

namespace lua {
template <>
struct HasValueStack<ZuFramework::ObjectRef> : std::true_type {};
template <>
struct Stack<ZuFramework::ObjectRef> {
  static void Push(lua_State* L, const ZuFramework::ObjectRef& ref) { ZuFramework::PushObjectRef(L, ref); }
  static ZuFramework::ObjectRef Get(lua_State* L, int idx) { return ZuFramework::ReadObjectRef(L, idx); }
  static bool Is(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    return t == LUA_TNIL || t == LUA_TUSERDATA;
  }
};
}  // namespace lua
