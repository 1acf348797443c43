/*
 * Checks the handles through which C++ code holds Lua functions and tables, along with the
 * delegates and table walks built on them. Tests typically define globals in a chunk, fetch them
 * from the state, use them from C++ and look at the results. Several also require the Lua stack to
 * be back at its earlier height, since a leaked slot would otherwise go unnoticed. A handle keeps
 * a registry slot until it is released, and the tests release twice, from another thread and
 * around a running call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lua/lua.h"
#include "lua_test_support.h"
#include "tasks/main_loop.h"

namespace {

using lua::testing::ScriptFolder;

// Entries of the registry, counted the slow way.
int RegistrySize(lua_State* L) {
  int n = 0;
  lua_pushnil(L);
  while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
    ++n;
    // Removes only the value. lua_next needs the key left on the stack to find the next entry, and
    // takes it off itself when the walk ends.
    lua_pop(L, 1);
  }
  return n;
}

class LuaRefTest : public ::testing::Test {
 protected:
  ScriptFolder scripts;
  lua::LuaState state;
};

TEST_F(LuaRefTest, CallsWithTypedArgumentsAndResults) {
  state.DoString(R"(
    function add(a, b) return a + b end
    function describe(s, flag, n) return s .. (flag and "!" or "?") .. tostring(n) end
    function record(...) last = { ... } end
  )");
  EXPECT_EQ(state.GetFunction("add")->Invoke<int>(20, 22), 42);
  EXPECT_EQ(state.GetFunction("describe")->Invoke<std::string>("go", true, 3), "go!3");
  // record packs its arguments into a table, so the test can read back how each C++ type arrived
  // in Lua.
  state.GetFunction("record")->Call(1.5, std::string("x"), false);
  auto last = state.GetTable("last");
  EXPECT_DOUBLE_EQ(last->Get<double>(1), 1.5);
  EXPECT_EQ(last->Get<std::string>(2), "x");
  EXPECT_FALSE(last->Get<bool>(3));
  EXPECT_EQ(lua_gettop(state.L()), 0);
}

TEST_F(LuaRefTest, RawCallReportsCountAndTypesOfResults) {
  state.DoString("function many() return {}, nil, 'a', 3 end function none() end");
  lua::LuaResults r = state.GetFunction("many")->CallRaw();
  ASSERT_EQ(r.count(), 4);
  EXPECT_EQ(r.type(1), LUA_TTABLE);
  EXPECT_EQ(r.type(2), LUA_TNIL);
  EXPECT_EQ(r.type(3), LUA_TSTRING);
  EXPECT_EQ(r.type(4), LUA_TNUMBER);
  // Past the last result the type is LUA_TNONE, which differs from the nil at position 2 that
  // counts as a result.
  EXPECT_EQ(r.type(5), LUA_TNONE);
  EXPECT_EQ(r.Get<std::string>(3), "a");
  EXPECT_NE(r.Get<lua::LuaTablePtr>(1), nullptr);
  EXPECT_EQ(state.GetFunction("none")->CallRaw().count(), 0);
}

TEST_F(LuaRefTest, LuaErrorInCallBecomesLuaException) {
  state.DoString("function fail(x) error('bad value ' .. x) end");
  try {
    state.GetFunction("fail")->Call(5);
    FAIL();
  } catch (const lua::LuaException& e) {
    // error() puts the source position in front of a string message, so the text is searched for
    // and not compared whole.
    EXPECT_NE(e.message().find("bad value 5"), std::string::npos);
    EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("bad value 5"), std::string::npos);
  }
  // The failed call must also have removed its function, arguments and error value.
  EXPECT_EQ(lua_gettop(state.L()), 0);
}

TEST_F(LuaRefTest, ResultThatDoesNotConvertIsConversionError) {
  state.DoString("function word() return 'word' end function nothing() end");
  EXPECT_THROW(state.GetFunction("word")->Invoke<int>(), lua::ConversionError);
  EXPECT_THROW(state.GetFunction("nothing")->Invoke<int>(), lua::ConversionError);
  // The same missing result that is an error for int is valid for an optional, which reads it as
  // empty.
  EXPECT_EQ(state.GetFunction("nothing")->Invoke<std::optional<bool>>(), std::nullopt);
  EXPECT_EQ(lua_gettop(state.L()), 0);
}

TEST_F(LuaRefTest, TablesGetSetAndCallMethodsWithSelf) {
  state.DoString(R"(
    Base = {} Base.__index = Base
    function Base:greet(name) return self.prefix .. name end
    obj = setmetatable({ prefix = "hi " }, Base)
  )");
  auto obj = state.GetTable("obj");
  EXPECT_EQ(obj->InvokeMethod<std::string>("greet", "bob"), "hi bob");  // inherited through __index
  obj->Set("prefix", "yo ");
  obj->Set(1, 10);
  EXPECT_EQ(obj->InvokeMethod<std::string>("greet", "al"), "yo al");
  EXPECT_EQ(obj->Get<int>(1), 10);
  // Only the entry at integer key 1 counts towards the length; the prefix key does not.
  EXPECT_EQ(obj->Length(), 1u);
  // greet is stored in Base and not in obj, so TypeOf follows __index as a script lookup would.
  EXPECT_EQ(obj->TypeOf("greet"), LUA_TFUNCTION);
  EXPECT_EQ(obj->TypeOf("absent"), LUA_TNIL);
  auto fresh = state.NewTable();
  fresh->Set("k", std::string("v"));
  state.GetFunction("rawset")->Call(state.GetTable("_G"), "fresh", fresh);
  state.DoString("assert(fresh.k == 'v' and next(fresh, 'k') == nil)");
}

TEST_F(LuaRefTest, RegistryDoesNotGrowOverManyCreateAndReleaseCycles) {
  state.DoString("function f() end t = {}");
  int before = RegistrySize(state.L());
  // Each turn drops three handles at its end, so 10000 turns would leave about 30000 entries if
  // their slots were not reused.
  for (int i = 0; i < 10000; ++i) {
    auto f = state.GetFunction("f");
    auto t = state.NewTable();
    auto g = state.GetTable("t");
    f->Call();
  }
  // A freed slot can stay in the registry for reuse, so the slots of the three handles alive at
  // once may still be counted.
  EXPECT_LE(RegistrySize(state.L()), before + 3);
}

TEST_F(LuaRefTest, ReleasedReferenceReadsReleased) {
  state.DoString("function f() return 1 end");
  auto f = state.GetFunction("f");
  EXPECT_TRUE(f->IsAlive());
  f->Release();
  EXPECT_TRUE(f->IsReleased());
  f->Release();  // twice: nothing
  EXPECT_THROW(f->Call(), std::logic_error);
}

TEST_F(LuaRefTest, ReleaseOnAnotherThreadIsQueuedToTheMainThread) {
  // Binds the main loop to this thread first, so that a release on the worker can be recognised as
  // coming from elsewhere.
  tasks::MainLoop::Main().BindToCurrentThread();
  state.DoString("function f() end");
  auto f = state.GetFunction("f");
  int slot = f->registryIndex();
  // Reads the slot directly by its number, since the handle itself has been given away by the time
  // it is checked.
  auto slotType = [&] {
    lua_rawgeti(state.L(), LUA_REGISTRYINDEX, slot);
    int type = lua_type(state.L(), -1);
    lua_pop(state.L(), 1);
    return type;
  };
  // The move hands our handle to the worker, so reset() drops it there. join() makes sure this has
  // happened before the slot is read.
  std::thread([f = std::move(f)]() mutable { f.reset(); }).join();
  EXPECT_EQ(slotType(), LUA_TFUNCTION);  // not touched from the worker
  tasks::MainLoop::Main().DrainPosted();
  // Asks only that the function is gone, because a freed slot may hold something other than nil.
  EXPECT_NE(slotType(), LUA_TFUNCTION);  // freed on the main thread
}

TEST_F(LuaRefTest, TellsWhenACallThroughItIsInProgress) {
  auto table = state.NewTable();
  // Captured by reference and filled after cb is defined, so Host.dispose looks at the very handle
  // that is calling it.
  lua::LuaFunctionPtr held;
  bool seenCalling = false;
  bool disposeSkipped = false;
  lua::RegisterFunction(state, "Host.dispose", [&]() {
    seenCalling = held->IsCalling();
    // What a guarded dispose does: skip the release while the call runs.
    if (held->IsCalling()) {
      disposeSkipped = true;
    } else {
      held->Release();
    }
  });
  state.DoString("function cb() Host.dispose() return 1 end");
  held = state.GetFunction("cb");
  EXPECT_FALSE(held->IsCalling());
  EXPECT_EQ(held->Invoke<int>(), 1);
  EXPECT_TRUE(seenCalling);
  EXPECT_TRUE(disposeSkipped);
  EXPECT_TRUE(held->IsAlive());
  EXPECT_FALSE(held->IsCalling());
  // With the call finished, the release that was skipped inside it now goes through.
  held->Release();
  EXPECT_TRUE(held->IsReleased());
}

TEST_F(LuaRefTest, DelegatesCallLuaFunctionsWithAndWithoutSelf) {
  state.DoString(R"(
    got = {}
    function plain(a, b) got[#got + 1] = a + b end
    obj = { scale = 10 }
    function obj.onHit(self, x) return self.scale * x end
  )");
  auto plain = lua::MakeDelegate<void(int, int)>(state.GetFunction("plain"));
  plain(1, 2);
  plain(3, 4);
  // The table given as second argument becomes self, so the call computes 10 * 2.5 = 25.
  auto hit = lua::MakeDelegate<double(double)>(state.GetFunction("obj.onHit"), state.GetTable("obj"));
  EXPECT_DOUBLE_EQ(hit(2.5), 25);
  auto got = state.GetTable("got");
  EXPECT_EQ(got->Get<int>(1), 3);
  EXPECT_EQ(got->Get<int>(2), 7);
  // A null function gives an empty delegate that tests false, so callers can check it before
  // calling.
  EXPECT_FALSE(lua::MakeDelegate<void()>(nullptr));
}

TEST_F(LuaRefTest, DelegatesAreRemovedByTheirLuaFunction) {
  state.DoString("function a() end function b() end");
  std::vector<std::function<void()>> list;
  auto fa = state.GetFunction("a");
  list.push_back(lua::MakeDelegate<void()>(fa));
  list.push_back(lua::MakeDelegate<void()>(state.GetFunction("b")));
  list.push_back(lua::MakeDelegate<void()>(state.GetFunction("a")));  // another reference, same function
  list.push_back([] {});
  // Matching goes by the Lua function behind a delegate and not by the handle: the first and third
  // entries go, while b and the plain C++ lambda stay.
  EXPECT_EQ(lua::RemoveDelegate(list, *fa), 2u);
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(LuaRefTest, BoundFunctionReceivesLuaFunctionAsCallback) {
  std::function<int(int)> kept;
  lua::RegisterFunction(state, "Host.keep", [&](std::function<int(int)> cb) { kept = std::move(cb); });
  state.DoString("Host.keep(function(x) return x * 3 end)");
  // No Lua variable holds the function any more, so the stored delegate has to keep it alive after
  // the chunk has ended.
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept(5), 15);
}

TEST_F(LuaRefTest, EnumeratorWalksEveryEntryAndGivesTheStackBack) {
  state.DoString("t = { 'a', 'b', x = 1, [true] = 'flag' }");
  auto table = state.GetTable("t");
  lua_State* L = state.L();
  lua_pushinteger(L, 99);  // something of the caller's below the walk
  std::vector<std::string> seen;
  {
    lua::LuaTableEnumerator entries(*table);
    while (entries.MoveNext()) {
      // The key is copied and the copy popped within the same turn, so the walk finds its own key
      // and value untouched.
      lua_pushvalue(L, entries.keyIndex());
      seen.push_back(std::string(luaL_typename(L, -1)) + "=" + luaL_typename(L, entries.valueIndex()));
      lua_pop(L, 1);
    }
    EXPECT_FALSE(entries.IsOpen());
    EXPECT_FALSE(entries.MoveNext());
    // The finished walk has already cleared its entries before the enumerator is destroyed,
    // leaving only the caller's 99.
    EXPECT_EQ(lua_gettop(L), 1);
  }
  // Lua does not specify the order of a table walk, so the pairs are sorted before they are
  // compared.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen,
            (std::vector<std::string>{"boolean=string", "number=string", "number=string", "string=number"}));
  EXPECT_EQ(lua_tointeger(L, 1), 99);
  lua_settop(L, 0);
}

TEST_F(LuaRefTest, EnumeratorLeftByAnErrorClosesItsWalk) {
  state.DoString("t = { a = 1, b = 2 }");
  auto table = state.GetTable("t");
  lua_State* L = state.L();
  auto walk = [&] {
    lua::LuaTableEnumerator entries(*table);
    while (entries.MoveNext()) throw std::runtime_error("bad entry");
  };
  // The exception leaves the loop with a key and value still on the stack, and the enumerator's
  // destructor has to remove them.
  EXPECT_THROW(walk(), std::runtime_error);
  EXPECT_EQ(lua_gettop(L), 0);
  lua::LuaTableEnumerator closed(*table);
  ASSERT_TRUE(closed.MoveNext());
  closed.Close();
  // A second Close must pop nothing, or it would take values that belong to the caller.
  closed.Close();
  EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
