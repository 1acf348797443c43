// Encode and decode of a typical game message: the generated C++ class against pb.encode / pb.decode
// from Lua (codec plans, straight between tables and the wire). The ratio of the two is the cost of the
// Lua path.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "luamods/pb/pb.h"
#include "test_all.pb.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

zutest::PlayerState Typical() {
  zutest::PlayerState p;
  p.set_player_id(123456789012LL);
  p.set_name("Player One");
  p.set_level(42);
  p.set_coins(9876543210LL);
  for (int i = 0; i < 10; ++i) {
    zutest::Inner* item = p.add_items();
    item->set_id(1000 + i);
    item->set_label("item-" + std::to_string(i));
  }
  for (const char* k : {"wins", "losses", "rolls", "streak", "quests"}) (*p.mutable_counters())[k] = 17;
  p.set_team(zutest::GREEN);
  for (int d = 1; d <= 6; ++d) p.add_dice(d);
  return p;
}

class LuaBench {
 public:
  LuaBench() : L(luaL_newstate()) {
    luaL_openlibs(L);
    for (lua_CFunction open : {luaopen_pb, luaopen_pb_buffer, luaopen_pb_slice}) {
      lua_pushcfunction(L, open);
      lua_call(L, 0, 1);
      lua_pop(L, 1);
    }
    std::ifstream in(std::string(ZU_PB_SET_DIR) + "/test_all.pb", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string set = ss.str();
    lua_pushlstring(L, set.data(), set.size());
    lua_setglobal(L, "set");
    std::string bytes = Typical().SerializeAsString();
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_setglobal(L, "bytes");
    const char* chunk = R"lua(
      local pb = require "pb"
      assert(pb.load(set))
      local t = pb.decode("zutest.PlayerState", bytes)
      function enc() return pb.encode("zutest.PlayerState", t) end
      function dec() return pb.decode("zutest.PlayerState", bytes) end
    )lua";
    if (luaL_dostring(L, chunk) != 0) throw std::runtime_error(lua_tostring(L, -1));
  }
  ~LuaBench() { lua_close(L); }
  void Call(const char* fn) {
    lua_getglobal(L, fn);
    lua_call(L, 0, 1);
    lua_pop(L, 1);
  }
  lua_State* L;
};

void BM_GeneratedEncode(benchmark::State& state) {
  zutest::PlayerState p = Typical();
  for (auto _ : state) benchmark::DoNotOptimize(p.SerializeAsString());
}
BENCHMARK(BM_GeneratedEncode);

void BM_GeneratedDecode(benchmark::State& state) {
  std::string bytes = Typical().SerializeAsString();
  for (auto _ : state) {
    zutest::PlayerState p;
    benchmark::DoNotOptimize(p.ParseFromString(bytes));
  }
}
BENCHMARK(BM_GeneratedDecode);

void BM_LuaEncode(benchmark::State& state) {
  LuaBench lua;
  for (auto _ : state) lua.Call("enc");
}
BENCHMARK(BM_LuaEncode);

void BM_LuaDecode(benchmark::State& state) {
  LuaBench lua;
  for (auto _ : state) {
    lua.Call("dec");
    if (state.iterations() % 1024 == 0) lua_gc(lua.L, LUA_GCSTEP, 0);
  }
}
BENCHMARK(BM_LuaDecode);

}  // namespace
