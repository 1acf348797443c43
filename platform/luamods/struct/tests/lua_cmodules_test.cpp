// LuaSocket, lua-cjson and LPeg from Debian's static archives, with struct,
// in one LuaJIT state.
#include <gtest/gtest.h>

#include "lua/lua.h"
#include "lua/lua_cmodules.h"
#include "luamods/struct/lua_struct.h"

namespace {

TEST(LuaCModulesTest, AllModulesWorkInOneStateThenFullCollection) {
  lua::LuaState state;
  lua_State* L = state.L();
  lua_pushcfunction(L, &luaopen_struct);
  lua_call(L, 0, 0);
  lua_pushcfunction(L, &luaopen_lpeg);
  lua_call(L, 0, 0);
  state.RegisterPreload("socket.core", &luaopen_socket_core);
  state.RegisterPreload("mime.core", &luaopen_mime_core);
  // cjson's openers return their table; it goes into package.loaded.
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_pushcfunction(L, &luaopen_cjson);
  lua_call(L, 0, 1);
  lua_setfield(L, -2, "cjson");
  lua_pushcfunction(L, &luaopen_cjson_safe);
  lua_call(L, 0, 1);
  lua_setfield(L, -2, "cjson.safe");
  lua_pop(L, 1);

  state.DoString(R"(
    local cjson = require("cjson")
    local safe = require("cjson.safe")
    local t = cjson.decode('{"a":[1,2,3],"b":"x"}')
    assert(t.a[3] == 3 and t.b == "x")
    assert(cjson.decode(cjson.encode({ k = "v" })).k == "v")
    assert(safe.decode("{bad") == nil)

    local lpeg = require("lpeg")
    local digits = lpeg.C(lpeg.R("09") ^ 1)
    assert(lpeg.match(digits, "123abc") == "123")

    local socket = require("socket.core")
    assert(type(socket.gettime()) == "number")
    local mime = require("mime.core")
    assert(mime.b64("hi") == "aGk=")

    local struct = require("struct")
    assert(struct.unpack("<i4", struct.pack("<i4", -9)) == -9)
  )");
  int before = lua_gc(L, LUA_GCCOUNT, 0);
  state.DoString("collectgarbage('collect')");
  state.Collect();
  EXPECT_LE(lua_gc(L, LUA_GCCOUNT, 0), before);
  state.DoString("assert(require('cjson').encode({1}) == '[1]')");
}

TEST(LuaCModulesTest, SocketRoundTripOverLoopback) {
  lua::LuaState state;
  state.RegisterPreload("socket.core", &luaopen_socket_core);
  state.DoString(R"(
    local socket = require("socket.core")
    local server = assert(socket.tcp())
    assert(server:bind("127.0.0.1", 0))
    assert(server:listen(1))
    local _, port = server:getsockname()
    local client = assert(socket.tcp())
    client:settimeout(2)
    assert(client:connect("127.0.0.1", port))
    server:settimeout(2)
    local peer = assert(server:accept())
    peer:settimeout(2)
    assert(client:send("ping\n"))
    assert(peer:receive("*l") == "ping")
    client:close() peer:close() server:close()
  )");
}

}  // namespace
