// Conversion of host values to and from Lua values on a state's stack.
//
//   lua::Push(L, std::vector<int>{1, 2, 3});        // {1, 2, 3}
//   auto bytes = lua::Get<lua::Bytes>(L, 1);         // a Lua string, zero bytes kept
//   if (lua::Is<std::optional<float>>(L, 2)) ...    // nil or a number
//
// Stack<T> has Push (throws ConversionError for a value it cannot push),
// Get (throws ConversionError with "bad argument #i (... expected, got ...)")
// and Is (no errors; used to choose among overloads). None of them raises a
// Lua error, so they are safe both inside bound functions and in host code
// outside any protected call.
//
// Numbers to integers: truncated toward zero; a value out of the integer's
// range, NaN or infinity is a ConversionError. RoundHalfEven gives the
// rounding some callers ask for instead. Byte arrays (Bytes) are Lua strings;
// other vectors are tables from 1; std::optional is nil when empty; enums are
// numbers; host objects are userdata (see class_builder.h): a destroyed engine
// object reads as null.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "lua/binding.h"
#include "lua/lua_exception.h"
#include "lua/lua_ref.h"
#include "lua/values.h"

namespace lua {

using Bytes = std::vector<std::uint8_t>;

template <class T, class Enable = void>
struct Stack;

// True for class types that have a Stack of their own (values, containers,
// references); every other class type is a host object (userdata).
template <class T>
struct HasValueStack : std::false_type {};
template <class T>
inline constexpr bool kHasValueStack = HasValueStack<T>::value;
template <>
struct HasValueStack<std::string> : std::true_type {};
template <>
struct HasValueStack<std::string_view> : std::true_type {};
template <class T, class A>
struct HasValueStack<std::vector<T, A>> : std::true_type {};
template <class T>
struct HasValueStack<std::optional<T>> : std::true_type {};
template <class T>
struct HasValueStack<std::shared_ptr<T>> : std::true_type {};
template <class... T>
struct HasValueStack<std::tuple<T...>> : std::true_type {};
template <>
struct HasValueStack<Vector2> : std::true_type {};
template <>
struct HasValueStack<Vector3> : std::true_type {};
template <>
struct HasValueStack<Color> : std::true_type {};
template <>
struct HasValueStack<Color32> : std::true_type {};
template <>
struct HasValueStack<Quaternion> : std::true_type {};
template <>
struct HasValueStack<Rect> : std::true_type {};

template <class T>
void Push(lua_State* L, const T& value) {
  Stack<T>::Push(L, value);
}
template <class T>
decltype(auto) Get(lua_State* L, int idx) {
  return Stack<T>::Get(L, idx);
}
template <class T>
bool Is(lua_State* L, int idx) {
  return Stack<T>::Is(L, idx);
}

// Rounds to the nearest integer, halves to even (2.5 -> 2, 3.5 -> 4). Throws
// ConversionError when the result does not fit T or the value is not finite.
template <class T>
T RoundHalfEven(double value);
// A number rounded half to even, or a numeric string parsed and rounded the
// same way; none for anything else or a value that does not fit.
std::optional<std::int64_t> ToIntegerHalfEven(lua_State* L, int idx);

// LuaJIT's type tag of an FFI value (cdata) as lua_type gives it.
inline constexpr int kLuaTypeCData = 10;
// The value of a LuaJIT boxed 64-bit integer (5LL, ffi.new("int64_t", n));
// none for any other value, an unsigned 5ULL included. The binding has no
// 64-bit integer of its own: this is how a script hands one to the host.
std::optional<std::int64_t> ToBoxedInt64(lua_State* L, int idx);
// The dotted path of the registered class of the host object at idx
// ("ZuFramework.Foo"); none for any other value.
std::optional<std::string> HostClassPathOf(lua_State* L, int idx);

namespace detail {
[[noreturn]] void ThrowTypeError(lua_State* L, int idx, std::string_view expected);
[[noreturn]] void ThrowRangeError(int idx, double value, std::string_view type);
std::string ClassNameOf(lua_State* L, int typeId);

// Whether an integral-valued double fits T (2^63 and 2^64 are exact doubles).
template <class T>
bool FitsInteger(double t) {
  constexpr double kMin = static_cast<double>(std::numeric_limits<T>::min());
  if constexpr (sizeof(T) < 8) {
    constexpr double kMax = static_cast<double>(std::numeric_limits<T>::max());
    return t >= kMin && t <= kMax;
  } else {
    constexpr double kLimit =
        std::numeric_limits<T>::is_signed ? 9223372036854775808.0 : 18446744073709551616.0;
    return t >= kMin && t < kLimit;
  }
}

template <class T>
T NumberToInteger(int idx, double n) {
  if (!std::isfinite(n)) ThrowRangeError(idx, n, "integer");
  double t = std::trunc(n);
  if (!FitsInteger<T>(t)) ThrowRangeError(idx, n, "integer");
  return static_cast<T>(t);
}

template <class T>
constexpr bool kIsEngineObject = std::is_base_of_v<engine::Object, T>;

template <class T>
const void* IdentityOf(T* p) {
  if constexpr (kIsEngineObject<T>) {
    return static_cast<const engine::Object*>(p);
  } else if constexpr (std::is_polymorphic_v<T>) {
    return dynamic_cast<const void*>(p);
  } else {
    return p;
  }
}

template <class T>
RuntimeClass RuntimeClassOf(T* p) {
  if constexpr (std::is_polymorphic_v<T>) {
    return RuntimeClass{&typeid(*p), const_cast<void*>(dynamic_cast<const void*>(p))};
  } else {
    return {};
  }
}

template <class T>
void PushPointer(lua_State* L, T* p) {
  if (p == nullptr) {
    lua_pushnil(L);
    return;
  }
  if constexpr (kIsEngineObject<T>) {
    const engine::Object* o = p;
    if (o->IsDestroyed()) {
      lua_pushnil(L);
      return;
    }
    const auto& life = o->life();
    PushObject(L, const_cast<std::remove_const_t<T>*>(p), TypeId<std::remove_const_t<T>>(), IdentityOf(p),
               &life->object, life, RuntimeClassOf(p));
  } else {
    PushObject(L, const_cast<std::remove_const_t<T>*>(p), TypeId<std::remove_const_t<T>>(), IdentityOf(p),
               nullptr, nullptr, RuntimeClassOf(p));
  }
}

template <class T>
T* GetPointer(lua_State* L, int idx, bool allowNil) {
  if (allowNil && lua_isnoneornil(L, idx)) return nullptr;
  Box* box = ToBox(L, idx);
  if (box == nullptr) ThrowTypeError(L, idx, ClassNameOf(L, TypeId<T>()));
  if (box->Dead()) return nullptr;
  void* p = box->cls->typeId == TypeId<T>() ? box->object : CastBox(box, TypeId<T>());
  if (p == nullptr) ThrowTypeError(L, idx, ClassNameOf(L, TypeId<T>()));
  return static_cast<T*>(p);
}

template <class T>
bool IsPointer(lua_State* L, int idx) {
  if (lua_isnoneornil(L, idx)) return true;
  Box* box = ToBox(L, idx);
  return box != nullptr && (box->cls->typeId == TypeId<T>() || CastBox(box, TypeId<T>()) != nullptr);
}
}  // namespace detail

template <>
struct Stack<bool> {
  static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
  // nil reads as false; other types are an error.
  static bool Get(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    if (t == LUA_TBOOLEAN) return lua_toboolean(L, idx) != 0;
    if (t == LUA_TNIL || t == LUA_TNONE) return false;
    detail::ThrowTypeError(L, idx, "boolean");
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TBOOLEAN; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
  // Numbers, and strings that convert to numbers, as Lua's own checks do.
  static T Get(lua_State* L, int idx) {
    lua_Number n = lua_tonumber(L, idx);
    if (n == 0 && !lua_isnumber(L, idx)) detail::ThrowTypeError(L, idx, "number");
    return detail::NumberToInteger<T>(idx, n);
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
  static T Get(lua_State* L, int idx) {
    lua_Number n = lua_tonumber(L, idx);
    if (n == 0 && !lua_isnumber(L, idx)) detail::ThrowTypeError(L, idx, "number");
    return static_cast<T>(n);
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
  using U = std::underlying_type_t<T>;
  static void Push(lua_State* L, T v) { Stack<U>::Push(L, static_cast<U>(v)); }
  static T Get(lua_State* L, int idx) { return static_cast<T>(Stack<U>::Get(L, idx)); }
  static bool Is(lua_State* L, int idx) { return Stack<U>::Is(L, idx); }
};

template <>
struct Stack<std::string> {
  static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
  static std::string Get(lua_State* L, int idx) {
    std::size_t n = 0;
    const char* s = ToString(L, idx, &n);
    return std::string(s, n);
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
  // Strings and numbers (converted, as Lua does); anything else is an error.
  static const char* ToString(lua_State* L, int idx, std::size_t* n) {
    int t = lua_type(L, idx);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) detail::ThrowTypeError(L, idx, "string");
    return lua_tolstring(L, idx, n);
  }
};

// Valid while the Lua string stays on the stack (the duration of a bound call).
template <>
struct Stack<std::string_view> {
  static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
  static std::string_view Get(lua_State* L, int idx) {
    std::size_t n = 0;
    const char* s = Stack<std::string>::ToString(L, idx, &n);
    return std::string_view(s, n);
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <>
struct Stack<const char*> {
  static void Push(lua_State* L, const char* v) {
    if (v == nullptr) {
      lua_pushnil(L);
    } else {
      lua_pushstring(L, v);
    }
  }
  static const char* Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return nullptr;
    std::size_t n = 0;
    return Stack<std::string>::ToString(L, idx, &n);
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING || lua_isnoneornil(L, idx); }
};
template <std::size_t N>
struct Stack<char[N]> {
  static void Push(lua_State* L, const char (&v)[N]) { lua_pushstring(L, v); }
};

template <>
struct Stack<std::nullptr_t> {
  static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
  static std::nullptr_t Get(lua_State*, int) { return nullptr; }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx); }
};

template <>
struct Stack<lua_CFunction> {
  static void Push(lua_State* L, lua_CFunction f) { lua_pushcfunction(L, f); }
  static lua_CFunction Get(lua_State* L, int idx) {
    if (!lua_iscfunction(L, idx)) detail::ThrowTypeError(L, idx, "C function");
    return lua_tocfunction(L, idx);
  }
  static bool Is(lua_State* L, int idx) { return lua_iscfunction(L, idx) != 0; }
};

// Byte arrays are Lua strings, binary-safe.
template <>
struct Stack<Bytes> {
  static void Push(lua_State* L, const Bytes& v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
  }
  static Bytes Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TSTRING) detail::ThrowTypeError(L, idx, "string");
    std::size_t n = 0;
    const auto* s = reinterpret_cast<const std::uint8_t*>(lua_tolstring(L, idx, &n));
    return Bytes(s, s + n);
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <class T, class A>
struct Stack<std::vector<T, A>, std::enable_if_t<!std::is_same_v<std::vector<T, A>, Bytes>>> {
  static void Push(lua_State* L, const std::vector<T, A>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    int i = 0;
    for (const auto& item : v) {
      Stack<T>::Push(L, item);
      lua_rawseti(L, -2, ++i);
    }
  }
  static std::vector<T, A> Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TTABLE) detail::ThrowTypeError(L, idx, "table");
    if (idx < 0 && idx > LUA_REGISTRYINDEX) idx = lua_gettop(L) + idx + 1;
    std::vector<T, A> out;
    std::size_t n = lua_objlen(L, idx);
    out.reserve(n);
    for (std::size_t i = 1; i <= n; ++i) {
      lua_rawgeti(L, idx, static_cast<int>(i));
      out.push_back(Stack<T>::Get(L, lua_gettop(L)));
      lua_pop(L, 1);
    }
    return out;
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
};

template <class T>
struct Stack<std::optional<T>> {
  static void Push(lua_State* L, const std::optional<T>& v) {
    if (v) {
      Stack<T>::Push(L, *v);
    } else {
      lua_pushnil(L);
    }
  }
  static std::optional<T> Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return std::nullopt;
    return std::optional<T>(Stack<T>::Get(L, idx));
  }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || Stack<T>::Is(L, idx); }
};

template <class Ref>
struct RefStack {
  static void Push(lua_State* L, const std::shared_ptr<Ref>& v) {
    if (v) {
      v->Push(L);
    } else {
      lua_pushnil(L);
    }
  }
  static std::shared_ptr<Ref> Get(lua_State* L, int idx, int type, const char* name) {
    if (lua_isnoneornil(L, idx)) return nullptr;
    if (lua_type(L, idx) != type) detail::ThrowTypeError(L, idx, name);
    detail::StateCore* core = detail::CoreOf(L);
    if (core == nullptr) throw ConversionError("Lua state is not one of the binding's");
    lua_pushvalue(L, idx);
    return std::make_shared<Ref>(core->shared_from_this(), L);
  }
};
template <>
struct Stack<LuaFunctionPtr> {
  static void Push(lua_State* L, const LuaFunctionPtr& v) { RefStack<LuaFunction>::Push(L, v); }
  static LuaFunctionPtr Get(lua_State* L, int idx) {
    return RefStack<LuaFunction>::Get(L, idx, LUA_TFUNCTION, "function");
  }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || lua_isfunction(L, idx); }
};
template <>
struct Stack<LuaTablePtr> {
  static void Push(lua_State* L, const LuaTablePtr& v) { RefStack<LuaTable>::Push(L, v); }
  static LuaTablePtr Get(lua_State* L, int idx) {
    return RefStack<LuaTable>::Get(L, idx, LUA_TTABLE, "table");
  }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || lua_istable(L, idx); }
};

namespace detail {
// Pushes a new table with fields names[i] = values[i] and the metatable of
// the global `metatableGlobal` when that global is a table.
void PushValueTable(lua_State* L, const char* metatableGlobal, const char* const* names, const float* values,
                    int count);
// Reads the named number fields of the table at idx.
void GetValueTable(lua_State* L, int idx, const char* what, const char* const* names, float* values,
                   int count, int required);
}  // namespace detail

template <>
struct Stack<Vector2> {
  static constexpr const char* kNames[] = {"x", "y"};
  static void Push(lua_State* L, const Vector2& v) {
    float values[] = {v.x, v.y};
    detail::PushValueTable(L, "Vector2", kNames, values, 2);
  }
  static Vector2 Get(lua_State* L, int idx) {
    float values[2] = {};
    detail::GetValueTable(L, idx, "Vector2", kNames, values, 2, 2);
    return Vector2{values[0], values[1]};
  }
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};
template <>
struct Stack<Vector3> {
  static constexpr const char* kNames[] = {"x", "y", "z"};
  static void Push(lua_State* L, const Vector3& v) {
    float values[] = {v.x, v.y, v.z};
    detail::PushValueTable(L, "Vector3", kNames, values, 3);
  }
  // A missing z reads as 0, so a Vector2 table is accepted.
  static Vector3 Get(lua_State* L, int idx) {
    float values[3] = {};
    detail::GetValueTable(L, idx, "Vector3", kNames, values, 3, 2);
    return Vector3{values[0], values[1], values[2]};
  }
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};
template <>
struct Stack<Color> {
  static constexpr const char* kNames[] = {"r", "g", "b", "a"};
  static void Push(lua_State* L, const Color& v) {
    float values[] = {v.r, v.g, v.b, v.a};
    detail::PushValueTable(L, "Color", kNames, values, 4);
  }
  // A missing alpha reads as 1.
  static Color Get(lua_State* L, int idx) {
    float values[4] = {0, 0, 0, 1};
    detail::GetValueTable(L, idx, "Color", kNames, values, 4, 3);
    return Color{values[0], values[1], values[2], values[3]};
  }
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};

// An 8-bit colour: {r=, g=, b=, a=} of whole numbers 0..255 (the base
// script's "Color32" metatable when it has one). Reading clamps each channel
// to 0..255 and rounds it; a missing alpha reads as 255.
template <>
struct Stack<Color32> {
  static constexpr const char* kNames[] = {"r", "g", "b", "a"};
  static void Push(lua_State* L, const Color32& v) {
    float values[] = {float(v.r), float(v.g), float(v.b), float(v.a)};
    detail::PushValueTable(L, "Color32", kNames, values, 4);
  }
  static Color32 Get(lua_State* L, int idx) {
    float values[4] = {0, 0, 0, 255};
    detail::GetValueTable(L, idx, "Color32", kNames, values, 4, 3);
    auto byte = [](float f) {
      return static_cast<std::uint8_t>(std::nearbyint(f < 0 ? 0 : f > 255 ? 255 : f));
    };
    return Color32{byte(values[0]), byte(values[1]), byte(values[2]), byte(values[3])};
  }
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};

// All four fields are required (no default for w).
template <>
struct Stack<Quaternion> {
  static constexpr const char* kNames[] = {"x", "y", "z", "w"};
  static void Push(lua_State* L, const Quaternion& q) {
    float values[] = {q.x, q.y, q.z, q.w};
    detail::PushValueTable(L, "Quaternion", kNames, values, 4);
  }
  static Quaternion Get(lua_State* L, int idx) {
    float values[4] = {0, 0, 0, 1};
    detail::GetValueTable(L, idx, "Quaternion", kNames, values, 4, 4);
    return Quaternion{values[0], values[1], values[2], values[3]};
  }
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};
template <>
struct Stack<Rect> {
  static constexpr const char* kNames[] = {"x", "y", "width", "height"};
  static void Push(lua_State* L, const Rect& r) {
    float values[] = {r.x, r.y, r.width, r.height};
    detail::PushValueTable(L, "Rect", kNames, values, 4);
  }
  static Rect Get(lua_State* L, int idx) {
    float values[4] = {};
    detail::GetValueTable(L, idx, "Rect", kNames, values, 4, 4);
    return Rect{values[0], values[1], values[2], values[3]};
  }
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};

// A registered class, named in Lua by its class table ("ZuFramework.Foo").
// Reading any other value is a ConversionError; pushing a class that is not
// registered with the state gives nil.
struct HostClass {
  std::type_index type = typeid(void);
  std::string path;  // the class's dotted path
};
template <>
struct HasValueStack<HostClass> : std::true_type {};
template <>
struct Stack<HostClass> {
  static void Push(lua_State* L, const HostClass& v);
  static HostClass Get(lua_State* L, int idx);
  static bool Is(lua_State* L, int idx) { return detail::ClassOfTable(L, idx) != nullptr; }
};

// Maps are tables keyed by their keys; reading takes every pair of the
// table (in Lua's order, so the map's own order decides).
template <class K, class V, class C, class A>
struct HasValueStack<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class C, class A>
struct Stack<std::map<K, V, C, A>> {
  static void Push(lua_State* L, const std::map<K, V, C, A>& v) {
    lua_createtable(L, 0, static_cast<int>(v.size()));
    for (const auto& [key, value] : v) {
      Stack<K>::Push(L, key);
      Stack<V>::Push(L, value);
      lua_rawset(L, -3);
    }
  }
  static std::map<K, V, C, A> Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TTABLE) detail::ThrowTypeError(L, idx, "table");
    if (idx < 0 && idx > LUA_REGISTRYINDEX) idx = lua_gettop(L) + idx + 1;
    std::map<K, V, C, A> out;
    lua_pushnil(L);  // Stack: ..., nil
    while (lua_next(L, idx) != 0) {
      // Stack: ..., key, value. The key is read from a copy: converting it
      // in place would confuse lua_next.
      lua_pushvalue(L, -2);  // Stack: ..., key, value, key
      const int top = lua_gettop(L);
      try {
        out.insert_or_assign(Stack<K>::Get(L, top), Stack<V>::Get(L, top - 1));
      } catch (...) {
        lua_pop(L, 3);
        throw;
      }
      lua_pop(L, 2);  // Stack: ..., key
    }
    return out;
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
};

// Host objects by pointer: nil is null, a destroyed engine object reads as null.
template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
  static void Push(lua_State* L, T* v) { detail::PushPointer(L, v); }
  static T* Get(lua_State* L, int idx) { return detail::GetPointer<std::remove_const_t<T>>(L, idx, true); }
  static bool Is(lua_State* L, int idx) { return detail::IsPointer<std::remove_const_t<T>>(L, idx); }
};

// Shared host objects: the userdata keeps the object alive while Lua holds it.
// As an argument, nil is null and a userdata that owns its object (pushed as a
// shared_ptr, or made by a script constructor) gives a shared_ptr that shares
// that ownership; any other userdata (an engine object, a host pointer) is
// ConversionError.
template <class T>
struct Stack<std::shared_ptr<T>, std::enable_if_t<std::is_class_v<T> && !std::is_base_of_v<LuaRef, T>>> {
  using U = std::remove_const_t<T>;
  static void Push(lua_State* L, const std::shared_ptr<T>& v) {
    if (!v) {
      lua_pushnil(L);
      return;
    }
    detail::PushObject(L, const_cast<U*>(v.get()), detail::TypeId<U>(), detail::IdentityOf(v.get()), nullptr,
                       std::const_pointer_cast<U>(v), detail::RuntimeClassOf(v.get()));
  }
  static std::shared_ptr<T> Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return nullptr;
    U* p = detail::GetPointer<U>(L, idx, false);
    detail::Box* box = detail::ToBox(L, idx);
    if (box->alive != nullptr || !box->owner)
      throw ConversionError("a shared " + detail::ClassNameOf(L, detail::TypeId<U>()) + " expected");
    return std::shared_ptr<T>(box->owner, p);
  }
  static bool Is(lua_State* L, int idx) { return detail::IsPointer<U>(L, idx); }
};

// Host objects by reference (a parameter `T&`): nil and destroyed objects
// are an error.
template <class T>
struct Stack<T, std::enable_if_t<std::is_class_v<T> && !kHasValueStack<T>>> {
  using IsObject = void;
  static void Push(lua_State* L, const T& v) {
    static_assert(std::is_copy_constructible_v<T>, "a host object pushed by value is copied");
    auto copy = std::make_shared<T>(v);
    detail::PushObject(L, copy.get(), detail::TypeId<T>(), copy.get(), nullptr, copy);
  }
  static T& Get(lua_State* L, int idx) {
    T* p = detail::GetPointer<T>(L, idx, false);
    if (p == nullptr)
      throw ConversionError("bad argument #" + std::to_string(idx) + " (" +
                            detail::ClassNameOf(L, detail::TypeId<T>()) +
                            " expected, got a destroyed object)");
    return *p;
  }
  static bool Is(lua_State* L, int idx) { return !lua_isnoneornil(L, idx) && detail::IsPointer<T>(L, idx); }
};

// The results of a call pushed as several values.
template <class... T>
struct Stack<std::tuple<T...>> {
  static void Push(lua_State* L, const std::tuple<T...>& v) {
    std::apply([L](const auto&... item) { (Stack<std::decay_t<decltype(item)>>::Push(L, item), ...); }, v);
  }
};

template <class T>
T RoundHalfEven(double value) {
  if (!std::isfinite(value)) detail::ThrowRangeError(0, value, "integer");
  double r = std::nearbyint(value);  // the default rounding mode: to nearest, halves to even
  if (std::fabs(value - std::trunc(value)) == 0.5) {
    double t = std::trunc(value);
    r = std::fmod(t, 2.0) == 0 ? t : t + (value > 0 ? 1 : -1);
  }
  if (!detail::FitsInteger<T>(r)) detail::ThrowRangeError(0, value, "integer");
  return static_cast<T>(r);
}

}  // namespace lua

#include "lua/lua_ref_inl.h"
