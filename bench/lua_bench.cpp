// The binding's call paths against hand-written Lua C API code doing the same.
// Lua-side cases run a loop of kCalls calls inside one Lua function call;
// items processed are the single calls.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "lua/interrupt.h"
#include "lua/lua.h"

namespace {

constexpr int kCalls = 1000;

struct Counter {
  double value = 0;
  double Add(double n) { return value += n; }
  double Get() const { return value; }
  static double Twice(double x) { return 2 * x; }
};

// ---- Direct C API forms
int DirectTwice(lua_State* L) {
  lua_pushnumber(L, 2 * luaL_checknumber(L, 1));
  return 1;
}
int DirectAdd(lua_State* L) {
  auto* c = *static_cast<Counter**>(luaL_checkudata(L, 1, "DirectCounter"));
  lua_pushnumber(L, c->Add(luaL_checknumber(L, 2)));
  return 1;
}
int DirectIndex(lua_State* L) {
  auto* c = *static_cast<Counter**>(luaL_checkudata(L, 1, "DirectCounterProperty"));
  const char* key = luaL_checkstring(L, 2);
  if (std::strcmp(key, "Value") == 0) {
    lua_pushnumber(L, c->Get());
    return 1;
  }
  lua_getfield(L, lua_upvalueindex(1), key);  // methods
  return 1;
}

class Fixture {
 public:
  Fixture() {
    lua_State* L = state.L();
    lua::ClassBuilder<Counter>(state, "Bench.Counter")
        .StaticMethod("Twice", &Counter::Twice)
        .Method("Add", &Counter::Add)
        .Property("Value", &Counter::Get);
    lua::Push(L, &bound);
    lua_setglobal(L, "bound");

    // The direct objects: userdata holding a pointer; methods through an
    // __index table, the property through an __index C function.
    luaL_newmetatable(L, "DirectCounter");
    lua_newtable(L);
    lua_pushcfunction(L, &DirectAdd);
    lua_setfield(L, -2, "Add");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    *static_cast<Counter**>(lua_newuserdata(L, sizeof(Counter*))) = &direct;
    luaL_getmetatable(L, "DirectCounter");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "direct");
    *static_cast<Counter**>(lua_newuserdata(L, sizeof(Counter*))) = &direct;
    lua_newtable(L);  // same name check as the methods: luaL_checkudata against DirectCounter
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, "DirectCounterProperty");
    lua_newtable(L);
    lua_pushcclosure(L, &DirectIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "directProperty");
    lua_register(L, "DirectTwice", &DirectTwice);

    state.DoString(R"(
      local N = ...
      function boundStatic(n) local f, s = Bench.Counter.Twice, 0 for i = 1, n do s = s + f(i) end return s end
      function directStatic(n) local f, s = DirectTwice, 0 for i = 1, n do s = s + f(i) end return s end
      function boundMember(n) local o = bound for i = 1, n do o:Add(1) end end
      function directMember(n) local o = direct for i = 1, n do o:Add(1) end end
      function boundProperty(n) local o, s = bound, 0 for i = 1, n do s = s + o.Value end return s end
      function directPropertyRead(n) local o, s = directProperty, 0 for i = 1, n do s = s + o.Value end return s end
      function echo(x) return x + 1 end
    )");
  }
  void RunLoop(const char* name) {
    lua_State* L = state.L();
    lua_getglobal(L, name);
    lua_pushnumber(L, kCalls);
    if (lua_pcall(L, 1, 0, 0) != 0) throw std::runtime_error(lua_tostring(L, -1));
  }

  lua::LuaState state;
  Counter bound;
  Counter direct;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void LuaLoop(benchmark::State& s, const char* name) {
  Fixture& f = Shared();
  for (auto _ : s) f.RunLoop(name);
  s.SetItemsProcessed(s.iterations() * kCalls);
}

void BM_StaticCall_Binding(benchmark::State& s) {
  LuaLoop(s, "boundStatic");
}
void BM_StaticCall_Direct(benchmark::State& s) {
  LuaLoop(s, "directStatic");
}
void BM_MemberCall_Binding(benchmark::State& s) {
  LuaLoop(s, "boundMember");
}
void BM_MemberCall_Direct(benchmark::State& s) {
  LuaLoop(s, "directMember");
}
void BM_PropertyRead_Binding(benchmark::State& s) {
  LuaLoop(s, "boundProperty");
}
void BM_PropertyRead_Direct(benchmark::State& s) {
  LuaLoop(s, "directPropertyRead");
}

void BM_CallLuaFromHost_Binding(benchmark::State& s) {
  Fixture& f = Shared();
  lua::LuaFunctionPtr echo = f.state.GetFunction("echo");
  double sum = 0;
  for (auto _ : s) sum += echo->Invoke<double>(1.0);
  benchmark::DoNotOptimize(sum);
  s.SetItemsProcessed(s.iterations());
}

void BM_CallLuaFromHost_Direct(benchmark::State& s) {
  Fixture& f = Shared();
  lua_State* L = f.state.L();
  lua_getglobal(L, "echo");
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  // The same safety as the binding's: a message handler for the traceback.
  lua_getglobal(L, "debug");
  lua_getfield(L, -1, "traceback");
  int traceback = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pop(L, 1);
  double sum = 0;
  for (auto _ : s) {
    int base = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, traceback);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushnumber(L, 1.0);
    if (lua_pcall(L, 1, 1, base + 1) != 0) throw std::runtime_error(lua_tostring(L, -1));
    sum += lua_tonumber(L, -1);
    lua_settop(L, base);
  }
  benchmark::DoNotOptimize(sum);
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
  luaL_unref(L, LUA_REGISTRYINDEX, traceback);
  s.SetItemsProcessed(s.iterations());
}

// A compiled pure-Lua loop in a state whose loops can be interrupted (the
// profiler's checks in its traces, zu-client's setting) beside a plain state.
constexpr int kLoopSteps = 100000;
constexpr const char* kWork = R"(
  function work(n)
    local s = 0
    for i = 1, n do
      local x = i * 0.5
      s = s + x * x
      if s > 1e12 then s = 0 end
    end
    return s
  end
)";

lua::LuaState& LoopState(bool reachCompiledLoops) {
  auto make = [](bool reach) {
    lua::Interrupt::SetReachCompiledLoops(reach);
    auto state = std::make_unique<lua::LuaState>();
    lua::Interrupt::SetReachCompiledLoops(false);
    state->DoString(kWork);
    return state;
  };
  static const std::unique_ptr<lua::LuaState> plain = make(false);
  static const std::unique_ptr<lua::LuaState> reachable = make(true);
  return reachCompiledLoops ? *reachable : *plain;
}

void CompiledLoop(benchmark::State& s, bool reachCompiledLoops) {
  lua_State* L = LoopState(reachCompiledLoops).L();
  double sum = 0;
  for (auto _ : s) {
    lua_getglobal(L, "work");
    lua_pushnumber(L, kLoopSteps);
    if (lua_pcall(L, 1, 1, 0) != 0) throw std::runtime_error(lua_tostring(L, -1));
    sum += lua_tonumber(L, -1);
    lua_pop(L, 1);
  }
  benchmark::DoNotOptimize(sum);
  s.SetItemsProcessed(s.iterations() * kLoopSteps);
}

void BM_CompiledLoop_Interruptible(benchmark::State& s) {
  CompiledLoop(s, true);
}
void BM_CompiledLoop_Plain(benchmark::State& s) {
  CompiledLoop(s, false);
}

BENCHMARK(BM_CompiledLoop_Interruptible);
BENCHMARK(BM_CompiledLoop_Plain);
BENCHMARK(BM_StaticCall_Binding);
BENCHMARK(BM_StaticCall_Direct);
BENCHMARK(BM_MemberCall_Binding);
BENCHMARK(BM_MemberCall_Direct);
BENCHMARK(BM_PropertyRead_Binding);
BENCHMARK(BM_PropertyRead_Direct);
BENCHMARK(BM_CallLuaFromHost_Binding);
BENCHMARK(BM_CallLuaFromHost_Direct);

}  // namespace
