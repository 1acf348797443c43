// References from the host to Lua functions and tables.
//
//   std::shared_ptr<lua::LuaFunction> fn = state.GetFunction("Game.onStart");
//   fn->Call(1, "two");                       // Lua errors throw lua::LuaException
//   int n = fn->Invoke<int>(20, 22);          // first result converted
//   lua::LuaResults r = fn->CallRaw();        // count and types of all results
//   auto t = state.NewTable();
//   t->Set("name", "x"); t->Set(1, 2.5); t->CallMethod("Run", true);
//
// A reference keeps its value alive in the state's registry until released:
// by Release() or by its destructor. A release on another thread than the
// state's is queued to the main thread (tasks::MainLoop::Main().Post). After
// the state is disposed a reference reads as released. IsCalling() tells
// whether a call through this reference has begun and not yet ended.
// Main thread only, apart from the destructor.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lua/binding.h"

namespace lua {

namespace detail {
struct RefAccess;
}

class LuaRef {
 public:
  LuaRef(const LuaRef&) = delete;
  LuaRef& operator=(const LuaRef&) = delete;
  virtual ~LuaRef();

  // Not released and the state not disposed.
  bool IsAlive() const { return ref_ != LUA_NOREF && ref_ != LUA_REFNIL && core_->L != nullptr; }
  bool IsReleased() const { return !IsAlive(); }
  // A call through this reference has begun and not yet ended.
  bool IsCalling() const { return callDepth_ > 0; }
  // Frees the registry slot; a second release does nothing.
  void Release();

  // Pushes the value (nil when released). L must be the state or one of its
  // coroutines.
  void Push(lua_State* L) const;
  lua_State* state() const { return core_->L; }
  int registryIndex() const { return ref_; }
  // Same Lua value as the other reference.
  bool RefersTo(const LuaRef& other) const;

 protected:
  // Takes the value on top of L's stack (popping it) into the registry.
  LuaRef(std::shared_ptr<detail::StateCore> core, lua_State* L);
  // Pushes the value; returns the top before it. Throws when released.
  int BeginCall(lua_State* L) const;
  // Pushes the message handler and then the function; returns the top before
  // both. Throws when released.
  int BeginFunctionCall(lua_State* L) const;
  // Main thread, not released, state open; else throws.
  void CheckCallable() const;

  std::shared_ptr<detail::StateCore> core_;
  int ref_ = LUA_NOREF;
  mutable int callDepth_ = 0;

  friend struct detail::RefAccess;
};

// The results of CallRaw, kept until this object goes.
class LuaResults {
 public:
  LuaResults() = default;
  LuaResults(std::vector<int> types, std::shared_ptr<class LuaTable> values);

  int count() const { return static_cast<int>(types_.size()); }
  // LUA_TNIL, LUA_TNUMBER, ... of result i (from 1); LUA_TNONE past the end.
  int type(int i) const { return i >= 1 && i <= count() ? types_[i - 1] : LUA_TNONE; }
  template <class T>
  T Get(int i) const;

 private:
  std::vector<int> types_;
  std::shared_ptr<class LuaTable> values_;  // values_[i] is result i
};

class LuaFunction : public LuaRef {
 public:
  LuaFunction(std::shared_ptr<detail::StateCore> core, lua_State* L) : LuaRef(std::move(core), L) {}

  template <class... A>
  void Call(const A&... args) const;
  // The first result converted to R (a missing result converts as nil).
  template <class R, class... A>
  R Invoke(const A&... args) const;
  template <class... A>
  LuaResults CallRaw(const A&... args) const;
};

class LuaTable : public LuaRef {
 public:
  LuaTable(std::shared_ptr<detail::StateCore> core, lua_State* L) : LuaRef(std::move(core), L) {}

  // Reads and writes honour metatables (__index, __newindex).
  template <class T>
  T Get(std::string_view key) const;
  template <class T>
  T Get(lua_Integer index) const;
  template <class T>
  void Set(std::string_view key, const T& value) const;
  template <class T>
  void Set(lua_Integer index, const T& value) const;
  // The type of the value under key (LUA_TNIL when absent).
  int TypeOf(std::string_view key) const;
  // lua_objlen: the border of the array part.
  std::size_t Length() const;

  // Calls table[name] with the table itself as first argument.
  template <class... A>
  void CallMethod(std::string_view name, const A&... args) const;
  template <class R, class... A>
  R InvokeMethod(std::string_view name, const A&... args) const;
  // Calls the table itself (its __call metamethod) with the arguments.
  template <class... A>
  void CallSelf(const A&... args) const;

 private:
  void PushField(lua_State* L, std::string_view key) const;  // pushes table[key]
  void PushIndex(lua_State* L, lua_Integer index) const;     // pushes table[index]
  void SetTop(lua_State* L, int keyIdx) const;               // table[key at keyIdx] = top; pops both
};

using LuaFunctionPtr = std::shared_ptr<LuaFunction>;
using LuaTablePtr = std::shared_ptr<LuaTable>;

// Walks a table's entries in Lua's own order (lua_next, raw, no metatables).
// While the walk is open the table and the current key sit on the state's
// stack, with the current value above them; Close, the end of the walk or the
// destructor (an error leaving the loop) puts the stack back as it was.
//
//   lua::LuaTableEnumerator entries(*table);
//   while (entries.MoveNext())
//     if (lua_type(entries.L(), entries.keyIndex()) == LUA_TSTRING) Use(entries.L(), entries.valueIndex());
//
// Read the key from a copy (or only when it is a string): converting it in
// place confuses the walk. Main thread only.
class LuaTableEnumerator {
 public:
  explicit LuaTableEnumerator(const LuaTable& table);
  ~LuaTableEnumerator() { Close(); }
  LuaTableEnumerator(const LuaTableEnumerator&) = delete;
  LuaTableEnumerator& operator=(const LuaTableEnumerator&) = delete;

  // Steps to the next entry; false at the end, which closes the walk.
  bool MoveNext();
  // Ends the walk and restores the stack; a second call does nothing.
  void Close();
  bool IsOpen() const { return open_; }

  lua_State* L() const { return L_; }
  // Absolute stack indexes of the current entry (after a true MoveNext).
  int keyIndex() const { return base_ + 2; }
  int valueIndex() const { return base_ + 3; }

 private:
  lua_State* L_;
  int base_;
  bool open_ = true;
};

namespace detail {
struct RefAccess {
  static int& CallDepth(const LuaRef& ref) { return ref.callDepth_; }
  static int BeginCall(const LuaRef& ref, lua_State* L) { return ref.BeginCall(L); }
  static int BeginFunctionCall(const LuaRef& ref, lua_State* L) { return ref.BeginFunctionCall(L); }
};
// Takes the results from `first` up into a LuaResults.
LuaResults CollectResults(lua_State* L, int base);
}  // namespace detail

}  // namespace lua
