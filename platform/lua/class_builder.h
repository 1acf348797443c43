// Registration of host classes and functions for the scripts.
//
//   lua::ClassBuilder<Foo>(state, "ZuFramework.Foo")
//       .Base<FooBase>()                          // registered before or after
//       .Constructor<>().Constructor<int>()       // Foo() / Foo(3), chosen by argument count
//       .Method("Run", &Foo::Run)                 // obj:Run(...)
//       .Method("Run", &Foo::RunWith)             // overload: chosen by count and Lua types
//       .Method("Pick", &Foo::Pick, lua::Defaults(2, std::string("x")))  // trailing defaults
//       .Method("Scale", [](Foo& f, float k) { f.Scale(k); })           // extension method
//       .GuardedMethod("Hide", [](Foo* f) { if (f) f->Hide(); })         // destroyed: called with null
//       .StaticMethod("Make", &Foo::Make)         // Foo.Make(...)
//       .Property("Name", &Foo::Name, &Foo::SetName)  // read-write; without setter read-only
//       .WriteOnlyProperty("Secret", &Foo::SetSecret)
//       .Field("count", &Foo::count)
//       .StaticProperty("Instance", &Foo::Instance)
//       .PushAsRuntimeClass();                    // a Foo* of a registered Bar shows Bar
//
// The class table is reachable under the dotted path; it is also the
// metatable of the objects (with "__eq" and "__tostring"). Engine objects are
// held weakly: once destroyed, the host receives null for them, ZuLua.isnull
// says true, and calling a member or reading or writing a property raises
// "attempt to use a destroyed <class>". A C++ exception thrown by a bound
// function becomes a Lua error with its message; Lua errors raised inside a
// bound function (luaL_check*, lua_error) pass through unchanged. Generic
// classes are registered one concrete instantiation at a time, each under its
// own path. Registration needs no base script. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "lua/binding.h"
#include "lua/function_traits.h"
#include "lua/lua_state.h"
#include "lua/stack.h"
#include "tasks/main_thread_check.h"

namespace lua {

template <class... D>
struct DefaultArgs {
  static constexpr int kCount = sizeof...(D);
  std::tuple<D...> values;
};
// Values of the last parameters, used when the script passes fewer arguments.
template <class... D>
DefaultArgs<std::decay_t<D>...> Defaults(D&&... values) {
  return DefaultArgs<std::decay_t<D>...>{{std::forward<D>(values)...}};
}

namespace detail {

template <class T>
concept ObjectStack = std::is_class_v<T> && requires {
  typename Stack<T>::IsObject;
};

// `self` of a member: a live host object of class C (or derived) at index 1.
[[noreturn]] void ThrowBadSelf(lua_State* L, int typeId);
template <class C>
C* Self(lua_State* L) {
  Box* box = ToBox(L, 1);
  if (box != nullptr && !box->Dead()) {
    if (box->cls->typeId == TypeId<C>()) return static_cast<C*>(box->object);
    if (void* p = CastBox(box, TypeId<C>())) return static_cast<C*>(p);
  }
  ThrowBadSelf(L, TypeId<C>());
}

// `self` of a guarded extension method: null for a destroyed engine object of
// class C (or derived), which the function treats as missing.
template <class C>
C* SelfOrNull(lua_State* L) {
  Box* box = ToBox(L, 1);
  if (box != nullptr && box->Dead() && IsPointer<C>(L, 1)) return nullptr;
  return Self<C>(L);
}

template <class P, std::size_t I, int N, class Defs>
decltype(auto) ArgAt(lua_State* L, int first, int top, const Defs& defs) {
  using V = std::remove_cvref_t<P>;
  constexpr int kDefaults = Defs::kCount;
  if constexpr (static_cast<int>(I) >= N - kDefaults) {
    if (first + static_cast<int>(I) > top) return V(std::get<I - (N - kDefaults)>(defs.values));
    return V(Stack<V>::Get(L, first + static_cast<int>(I)));
  } else {
    return Stack<V>::Get(L, first + static_cast<int>(I));
  }
}

template <class R>
int PushResult(lua_State* L, R&& r) {
  using V = std::remove_cvref_t<R>;
  if constexpr (std::is_lvalue_reference_v<R> && ObjectStack<V>) {
    PushPointer(L, &r);  // a reference to a host object keeps its identity
    return 1;
  } else if constexpr (requires { std::tuple_size<V>::value; }) {
    Stack<V>::Push(L, r);
    return static_cast<int>(std::tuple_size_v<V>);
  } else {
    Stack<V>::Push(L, r);
    return 1;
  }
}

template <class R, class Args, class Defs, class Call, std::size_t... I>
int InvokeWith(lua_State* L, int first, const Defs& defs, Call&& call, std::index_sequence<I...>) {
  constexpr int N = sizeof...(I);
  [[maybe_unused]] int top = Defs::kCount > 0 ? lua_gettop(L) : 0;  // only defaults need it
  if constexpr (std::is_void_v<R>) {
    call(ArgAt<std::tuple_element_t<I, Args>, I, N>(L, first, top, defs)...);
    return 0;
  } else {
    return PushResult<R>(L, call(ArgAt<std::tuple_element_t<I, Args>, I, N>(L, first, top, defs)...));
  }
}

template <class Args, std::size_t... I>
bool ArgsMatch([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, [[maybe_unused]] int given,
               std::index_sequence<I...>) {
  return ((static_cast<int>(I) >= given ||
           Stack<std::remove_cvref_t<std::tuple_element_t<I, Args>>>::Is(L, first + static_cast<int>(I))) &&
          ...);
}

enum class Kind { Static, Member, Extension, GuardedExtension, Constructor };

// A bound function and how it is called; lives in the closure's upvalue.
template <class F, class Defs, Kind K, class Ctor = void>
struct Bound {
  using Info = Fn<F>;
  static constexpr bool kSelfArg = K == Kind::Extension || K == Kind::GuardedExtension;
  using Params = typename DropFirst<typename Info::Args, kSelfArg>::type;
  static constexpr int kParams = static_cast<int>(std::tuple_size_v<Params>);
  static constexpr int kFirst = K == Kind::Static ? 1 : 2;
  static constexpr int kMin = kParams - Defs::kCount;
  static constexpr int kMax = kParams;

  F f;
  Defs defs;

  int Run(lua_State* L) {
    using R = typename Info::Result;
    auto seq = std::make_index_sequence<kParams>();
    if constexpr (K == Kind::Member) {
      auto* self = Self<typename Info::Class>(L);
      return InvokeWith<R, Params>(
          L, kFirst, defs,
          [&](auto&&... a) -> decltype(auto) { return (self->*f)(std::forward<decltype(a)>(a)...); }, seq);
    } else if constexpr (K == Kind::Extension || K == Kind::GuardedExtension) {
      using SelfParam = typename TupleTail<typename Info::Args>::Head;
      using C = std::remove_cvref_t<std::remove_pointer_t<std::remove_cvref_t<SelfParam>>>;
      C* self = K == Kind::GuardedExtension ? SelfOrNull<C>(L) : Self<C>(L);
      return InvokeWith<R, Params>(
          L, kFirst, defs,
          [&](auto&&... a) -> decltype(auto) {
            if constexpr (std::is_pointer_v<std::remove_cvref_t<SelfParam>>) {
              return f(self, std::forward<decltype(a)>(a)...);
            } else {
              return f(*self, std::forward<decltype(a)>(a)...);
            }
          },
          seq);
    } else {
      return InvokeWith<R, Params>(
          L, kFirst, defs, [&](auto&&... a) -> decltype(auto) { return f(std::forward<decltype(a)>(a)...); },
          seq);
    }
  }

  static bool Matches(lua_State* L) {
    int given = lua_gettop(L) - (kFirst - 1);
    if (given < kMin || given > kMax) return false;
    if constexpr (K == Kind::Member) {
      if (!IsPointer<typename Info::Class>(L, 1) || lua_isnoneornil(L, 1)) return false;
    } else if constexpr (K == Kind::Extension || K == Kind::GuardedExtension) {
      using SelfParam = typename TupleTail<typename Info::Args>::Head;
      using C = std::remove_cvref_t<std::remove_pointer_t<std::remove_cvref_t<SelfParam>>>;
      if (!IsPointer<C>(L, 1) || lua_isnoneornil(L, 1)) return false;
    }
    return ArgsMatch<Params>(L, kFirst, given, std::make_index_sequence<kParams>());
  }
};

// The C function every bound function runs through. A C++ exception becomes a
// Lua error with its message, raised after the catch block has ended; Lua
// errors are not caught here (they are not C++ exceptions of ours) and go on.
template <class Stored>
int Thunk(lua_State* L) {
  try {
    return static_cast<Stored*>(lua_touserdata(L, lua_upvalueindex(1)))->Run(L);
  } catch (const std::exception& e) {
    PendingError() = e.what();
  }
  RaisePendingError(L);
}

template <class Stored>
int DestroyStored(lua_State* L) {
  static_cast<Stored*>(lua_touserdata(L, 1))->~Stored();
  return 0;
}

// Pushes a C closure running `stored`.
template <class Stored>
void PushBound(lua_State* L, Stored stored) {
  void* memory = lua_newuserdata(L, sizeof(Stored));
  new (memory) Stored(std::move(stored));
  if constexpr (!std::is_trivially_destructible_v<Stored>) {
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &DestroyStored<Stored>);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
  }
  lua_pushcclosure(L, &Thunk<Stored>, 1);
}

// Class registration that does not depend on the class type.
ClassInfo& EnsureClass(LuaState& state, int typeId, const std::type_info& hostType, std::string_view path,
                       bool engineObject);
void SetBase(LuaState& state, ClassInfo& cls, ClassInfo& base, void* (*toBase)(void*));
// Where a registered closure goes.
enum class MemberSlot {
  Method,        // the class table: obj:Name(...) and Class.Name(...)
  Getter,        // instance property read
  Setter,        // instance property write
  StaticGetter,  // Class.Name read
  StaticSetter,  // Class.Name write
  Constructor,   // Class(...), the __call of the class table's metatable
};
// Adds the closure on top of the stack (popped) as a form of member `name` in
// `slot`. Methods and constructors registered more than once become overload
// sets; accessors are replaced.
void AddMember(LuaState& state, ClassInfo& cls, std::string_view name, MemberSlot slot,
               bool (*matches)(lua_State*));
void SetMetamethod(LuaState& state, ClassInfo& cls, const char* name);  // closure on top, popped

template <class C, class M>
struct FieldAccess {
  M C::*field;
  int Get(lua_State* L) { return PushResult<const M&>(L, Self<C>(L)->*field); }
  int Set(lua_State* L) {
    Self<C>(L)->*field = Stack<M>::Get(L, 2);
    return 0;
  }
};
template <class C, class M>
struct FieldGet : FieldAccess<C, M> {
  int Run(lua_State* L) { return this->Get(L); }
};
template <class C, class M>
struct FieldSet : FieldAccess<C, M> {
  int Run(lua_State* L) { return this->Set(L); }
};

struct RawBound {
  lua_CFunction f;
  int Run(lua_State* L) { return f(L); }
};

template <class T, class... A>
struct Construct {
  static std::shared_ptr<T> Make(A... args) { return std::make_shared<T>(std::move(args)...); }
};

}  // namespace detail

template <class T>
class ClassBuilder {
 public:
  ClassBuilder(LuaState& state, std::string_view path)
      : state_(state),
        cls_(detail::EnsureClass(state, detail::TypeId<T>(), typeid(T), path, detail::kIsEngineObject<T>)) {}

  template <class B>
  ClassBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    detail::ClassInfo& base =
        detail::EnsureClass(state_, detail::TypeId<B>(), typeid(B), {}, detail::kIsEngineObject<B>);
    detail::SetBase(state_, cls_, base, [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
    return *this;
  }

  // Objects pushed as this class (a base) show their run-time class when
  // that class is registered with the state too, so its own members are
  // reachable; otherwise they show this class.
  ClassBuilder& PushAsRuntimeClass() {
    static_assert(std::is_polymorphic_v<T>, "only a polymorphic class knows its run-time class");
    cls_.pushRuntimeClass = true;
    return *this;
  }

  template <class... A>
  ClassBuilder& Constructor() {
    static_assert(!detail::kIsEngineObject<T>, "engine objects are made by their scene, not by scripts");
    using Stored =
        detail::Bound<decltype(&detail::Construct<T, A...>::Make), DefaultArgs<>, detail::Kind::Constructor>;
    return Add("__call", detail::MemberSlot::Constructor, Stored{&detail::Construct<T, A...>::Make, {}});
  }

  // A member function, or a free function / lambda whose first parameter is
  // T& or T* (an extension method). Registered twice under one name, the
  // forms become overloads chosen by argument count and Lua types.
  template <class F, class Defs = DefaultArgs<>>
  ClassBuilder& Method(std::string_view name, F f, Defs defs = {}) {
    if constexpr (std::is_member_function_pointer_v<F>) {
      return Add(name, detail::MemberSlot::Method,
                 detail::Bound<F, Defs, detail::Kind::Member>{f, std::move(defs)});
    } else {
      return Add(name, detail::MemberSlot::Method,
                 detail::Bound<F, Defs, detail::Kind::Extension>{std::move(f), std::move(defs)});
    }
  }

  // An extension method whose first parameter is T*, called with null when
  // the object is a destroyed engine object (instead of the error "attempt
  // to use a destroyed <class>"), so the function can do nothing for it.
  // Overloads as Method.
  template <class F, class Defs = DefaultArgs<>>
  ClassBuilder& GuardedMethod(std::string_view name, F f, Defs defs = {}) {
    using Args = typename detail::Fn<F>::Args;
    static_assert(std::is_pointer_v<std::remove_cvref_t<typename detail::TupleTail<Args>::Head>>,
                  "a guarded method takes its object as T*");
    return Add(name, detail::MemberSlot::Method,
               detail::Bound<F, Defs, detail::Kind::GuardedExtension>{std::move(f), std::move(defs)});
  }

  template <class F, class Defs = DefaultArgs<>>
  ClassBuilder& StaticMethod(std::string_view name, F f, Defs defs = {}) {
    return Add(name, detail::MemberSlot::Method,
               detail::Bound<F, Defs, detail::Kind::Static>{std::move(f), std::move(defs)});
  }

  // Read-only property: getter is a const member function or a function of T&.
  template <class G>
  ClassBuilder& Property(std::string_view name, G getter) {
    return Add(name, detail::MemberSlot::Getter, Accessor(std::move(getter)));
  }
  template <class G, class S>
  ClassBuilder& Property(std::string_view name, G getter, S setter) {
    Add(name, detail::MemberSlot::Getter, Accessor(std::move(getter)));
    return Add(name, detail::MemberSlot::Setter, Accessor(std::move(setter)));
  }
  // Reading it is an error ("write-only").
  template <class S>
  ClassBuilder& WriteOnlyProperty(std::string_view name, S setter) {
    return Add(name, detail::MemberSlot::Setter, Accessor(std::move(setter)));
  }

  template <class M>
  ClassBuilder& Field(std::string_view name, M T::*field) {
    Add(name, detail::MemberSlot::Getter, detail::FieldGet<T, M>{{field}});
    if constexpr (!std::is_const_v<M>) Add(name, detail::MemberSlot::Setter, detail::FieldSet<T, M>{{field}});
    return *this;
  }

  template <class G>
  ClassBuilder& StaticProperty(std::string_view name, G getter) {
    return Add(name, detail::MemberSlot::StaticGetter,
               detail::Bound<G, DefaultArgs<>, detail::Kind::Static>{std::move(getter), {}});
  }
  template <class G, class S>
  ClassBuilder& StaticProperty(std::string_view name, G getter, S setter) {
    Add(name, detail::MemberSlot::StaticGetter,
        detail::Bound<G, DefaultArgs<>, detail::Kind::Static>{std::move(getter), {}});
    return Add(name, detail::MemberSlot::StaticSetter,
               detail::Bound<S, DefaultArgs<>, detail::Kind::Static>{std::move(setter), {}});
  }

  // A plain Lua C function as a member of the class table (called with the
  // object first when called with ':'). C++ exceptions it throws become Lua
  // errors as for every bound function.
  ClassBuilder& RawMethod(std::string_view name, lua_CFunction f) {
    return Add(name, detail::MemberSlot::Method, detail::RawBound{f});
  }

  // Replaces the default "__tostring" (class path and address).
  template <class F>
  ClassBuilder& ToString(F f) {
    detail::PushBound(state_.L(), Accessor(std::move(f)));
    detail::SetMetamethod(state_, cls_, "__tostring");
    return *this;
  }

 private:
  template <class F>
  static auto Accessor(F f) {
    if constexpr (std::is_member_function_pointer_v<F>) {
      return detail::Bound<F, DefaultArgs<>, detail::Kind::Member>{f, {}};
    } else {
      return detail::Bound<F, DefaultArgs<>, detail::Kind::Extension>{std::move(f), {}};
    }
  }

  template <class Stored>
  ClassBuilder& Add(std::string_view name, detail::MemberSlot slot, Stored stored) {
    detail::PushBound(state_.L(), std::move(stored));
    bool (*matches)(lua_State*) = nullptr;
    if constexpr (requires { &Stored::Matches; }) matches = &Stored::Matches;
    detail::AddMember(state_, cls_, name, slot, matches);
    return *this;
  }

  LuaState& state_;
  detail::ClassInfo& cls_;
};

// Registers a host function as a global or under a dotted path
// ("ZuLua.now"); C++ exceptions become Lua errors as for class members.
template <class F>
void RegisterFunction(LuaState& state, std::string_view path, F f) {
  ZU_DCHECK_MAIN_THREAD();
  detail::PushBound(state.L(), detail::Bound<F, DefaultArgs<>, detail::Kind::Static>{std::move(f), {}});
  state.SetGlobalFromTop(path);
}

}  // namespace lua
