/*
 * Inspects a variant that holds an engine object or a shared asset, and carries it to and from the
 * Lua stack. Mostly the alternative held picks the branch, and TypeOf first rules out missing
 * values because its branches dereference what they get. Pushing narrows an engine object to its
 * closest bound kind, while reading works the other way and tries the engine object first, then
 * the asset types one after another.
 */
#include "script/object_ref.h"

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object_template.h"
#include "engine/ui/font.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture2d.h"
#include "lua/lua_exception.h"

namespace ZuFramework {

namespace {
// Puts the call operators of several lambdas into one overload set for std::visit. On an equally
// good match a lambda with a concrete parameter wins over one taking auto, so the auto lambda
// receives just the asset pointers.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;
}  // namespace

bool IsMissing(const ObjectRef& ref) {
  return std::visit(Overload{[](std::monostate) { return true; },
                             [](const engine::Handle<engine::Object>& h) { return !h; },
                             [](const auto& asset) { return asset == nullptr; }},
                    ref);
}

std::shared_ptr<ui::SpriteAtlas> AsSpriteAtlas(const ObjectRef& ref) {
  const auto* atlas = std::get_if<std::shared_ptr<ui::SpriteAtlas>>(&ref);
  return atlas != nullptr ? *atlas : nullptr;
}

std::uint64_t InstanceIdOf(const ObjectRef& ref) {
  const auto* h = std::get_if<engine::Handle<engine::Object>>(&ref);
  return h != nullptr && *h ? (*h)->GetInstanceID() : 0;
}

std::optional<std::type_index> TypeOf(const ObjectRef& ref) {
  if (IsMissing(ref)) return std::nullopt;
  // The monostate branch cannot run after the check above, but std::visit needs a handler for
  // every alternative. typeid ignores const, so a held template reports plain ObjectTemplate.
  return std::visit(
      Overload{[](std::monostate) { return std::type_index(typeid(void)); },
               [](const engine::Handle<engine::Object>& h) { return std::type_index(typeid(*h.Get())); },
               [](const auto& asset) { return std::type_index(typeid(*asset)); }},
      ref);
}

void PushObjectRef(lua_State* L, const ObjectRef& ref) {
  std::visit(Overload{[L](std::monostate) { lua_pushnil(L); },
                      [L](const engine::Handle<engine::Object>& h) {
                        // Push goes by the static pointer type, so the casts choose it. A dead
                        // handle gives null, fails both casts and reaches the last branch.
                        engine::Object* o = h.Get();
                        if (auto* go = dynamic_cast<engine::GameObject*>(o)) {
                          lua::Push(L, go);
                        } else if (auto* c = dynamic_cast<engine::Component*>(o)) {
                          lua::Push(L, c);
                        } else {
                          lua::Push(L, o);
                        }
                      },
                      [L](const auto& asset) {
                        if (asset == nullptr) {
                          lua_pushnil(L);
                        } else {
                          lua::Push(L, asset);
                        }
                      }},
             ref);
}

namespace {
template <class T>
bool TryRead(lua_State* L, int idx, ObjectRef* out) {
  // A failed conversion becomes false so that the caller can try the next type; other exceptions
  // pass through. The output is written on success alone.
  try {
    T value = lua::Get<T>(L, idx);
    if (!value) return false;
    *out = std::move(value);
    return true;
  } catch (const lua::ConversionError&) {
    return false;
  }
}
}  // namespace

ObjectRef ReadObjectRef(lua_State* L, int idx) {
  int t = lua_type(L, idx);
  if (t == LUA_TNIL || t == LUA_TNONE) return {};
  ObjectRef out;
  try {
    // A mismatch here is no error yet: the value may still be one of the assets tried below.
    if (engine::Object* o = lua::Get<engine::Object*>(L, idx)) return engine::Handle<engine::Object>(o);
  } catch (const lua::ConversionError&) {
  }
  if (TryRead<std::shared_ptr<ui::Sprite>>(L, idx, &out) ||
      TryRead<std::shared_ptr<ui::SpriteAtlas>>(L, idx, &out) ||
      TryRead<std::shared_ptr<ui::Texture2D>>(L, idx, &out) ||
      TryRead<std::shared_ptr<ui::Font>>(L, idx, &out) ||
      TryRead<std::shared_ptr<const engine::ObjectTemplate>>(L, idx, &out)) {
    return out;
  }
  // Also reached by a value that converts without an exception but yields a null pointer for each
  // type.
  throw lua::ConversionError("an engine object or asset expected");
}

}  // namespace ZuFramework
