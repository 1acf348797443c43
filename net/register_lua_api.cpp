// The game-server connection as the scripts see it.
#include "net/register.h"

#include <cmath>

#include "lua/class_builder.h"
#include "lua/coroutines.h"
#include "lua/lua_state.h"
#include "lua/stack.h"
#include "net/aes_packet_crypto.h"
#include "net/net_stream_client.h"
#include "net/utility_endpoint.h"

namespace ZuFramework::Net {

namespace {

// The two script callbacks keep their Lua function, so the scripts can read
// back what they assigned. An error raised in Lua goes on to the caller (the
// drain, which logs it and goes on).
struct LuaReceiveCallback {
  lua::LuaFunctionPtr fn;
  void operator()(int clientID, const ByteArray& data) const { fn->Call(clientID, data); }
};
struct LuaStatusCallback {
  lua::LuaFunctionPtr fn;
  void operator()(int clientID, NetStreamStatus status) const {
    fn->Call(clientID, static_cast<int>(status));
  }
};

NetLogArg ToLogArg(lua_State* L, int idx) {
  if (idx < 0 && idx > LUA_REGISTRYINDEX) idx = lua_gettop(L) + idx + 1;  // stays valid as values are pushed
  switch (lua_type(L, idx)) {
    case LUA_TNIL:
    case LUA_TNONE:
      return std::monostate{};
    case LUA_TBOOLEAN:
      return lua_toboolean(L, idx) != 0;
    case LUA_TNUMBER: {
      const double d = lua_tonumber(L, idx);
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.007199254740992e15)
        return static_cast<long long>(d);
      return d;
    }
    default: {
      lua_getglobal(L, "tostring");
      lua_pushvalue(L, idx);
      lua_call(L, 1, 1);
      std::size_t n = 0;
      const char* s = lua_tolstring(L, -1, &n);
      std::string text = s ? std::string(s, n) : std::string();
      lua_pop(L, 1);
      return text;
    }
  }
}

// net:LogFormat(pattern, ...) or net:LogFormat(pattern, {args}).
int LogFormat(lua_State* L) {
  auto* self = lua::detail::Self<NetStreamClient>(L);
  const std::string pattern = lua::Stack<std::string>::Get(L, 2);
  std::vector<NetLogArg> args;
  const int top = lua_gettop(L);
  if (top == 3 && lua_istable(L, 3)) {
    const int n = static_cast<int>(lua_objlen(L, 3));
    for (int i = 1; i <= n; ++i) {
      lua_rawgeti(L, 3, i);
      args.push_back(ToLogArg(L, -1));
      lua_pop(L, 1);
    }
  } else {
    for (int i = 3; i <= top; ++i) args.push_back(ToLogArg(L, i));
  }
  self->LogFormat(pattern, args);  // a bad pattern becomes a Lua error
  return 0;
}

tasks::Task<std::optional<std::string>> AddressText(
    tasks::Task<std::optional<UtilityEndpoint::Address>> lookup) {
  std::optional<UtilityEndpoint::Address> address = co_await lookup;
  if (!address) co_return std::nullopt;
  co_return address->to_string();
}

constexpr const char* kEnums = R"(
ZuFramework = ZuFramework or {}
local function enum(members)
  local t = {}
  for name, value in pairs(members) do t[name] = value end
  t.IntToEnum = function(n) return n end
  return t
end
ZuFramework.NetStreamStatus = enum({ Idle = 0, Connecting = 1, Connected = 2, ConnectError = 3 })
ZuFramework.ClientType = enum({ TCP = 1, WS = 2, KCP = 3 })
)";

}  // namespace

void RegisterLuaApi(lua::LuaState& state) {
  state.DoString(kEnums, "=ZuFramework.Net");

  lua::ClassBuilder<NetStreamClient>(state, "ZuFramework.NetStreamClient")
      .StaticProperty("Instance", [] { return NetStreamClient::Instance(); })
      .Property("status", [](NetStreamClient& c) { return static_cast<int>(c.status()); })
      .Property(
          "usingCrypt", [](NetStreamClient& c) { return c.usingCrypt(); },
          [](NetStreamClient& c, bool on) { c.usingCrypt(on); })
      .Property(
          "cryptoKey", [](NetStreamClient& c) { return c.cryptoKey(); },
          [](NetStreamClient& c, std::optional<std::string> key) { c.cryptoKey(std::move(key)); })
      .Property(
          "onReceivePacketBytesDelegate",
          [](NetStreamClient& c) -> lua::LuaFunctionPtr {
            auto* stored = c.onReceivePacketBytesDelegate.target<LuaReceiveCallback>();
            return stored ? stored->fn : nullptr;
          },
          [](NetStreamClient& c, lua::LuaFunctionPtr fn) {
            if (fn) {
              c.onReceivePacketBytesDelegate = LuaReceiveCallback{std::move(fn)};
            } else {
              c.onReceivePacketBytesDelegate = nullptr;
            }
          })
      .Property(
          "onConnectStatusChangeDelegate",
          [](NetStreamClient& c) -> lua::LuaFunctionPtr {
            auto* stored = c.onConnectStatusChangeDelegate.target<LuaStatusCallback>();
            return stored ? stored->fn : nullptr;
          },
          [](NetStreamClient& c, lua::LuaFunctionPtr fn) {
            if (fn) {
              c.onConnectStatusChangeDelegate = LuaStatusCallback{std::move(fn)};
            } else {
              c.onConnectStatusChangeDelegate = nullptr;
            }
          })
      .Method("Connect",
              [](NetStreamClient& c, int clientType, const std::string& endPoint) {
                c.Connect(static_cast<ClientType>(clientType), endPoint);
              })
      .Method("Reconnect", [](NetStreamClient& c) { c.Reconnect(); })
      .Method("Disconnect", [](NetStreamClient& c) { c.Disconnect(); })
      .Method("SetParameter",
              [](NetStreamClient& c, const std::string& name, bool value) { c.SetParameter(name, value); })
      .Method("SetParameter",
              [](NetStreamClient& c, const std::string& name, int value) { c.SetParameter(name, value); })
      .Method(
          "Send",
          [](NetStreamClient& c, lua::Bytes data, bool isRaw, bool forceDisableEncrypt) {
            c.Send(std::move(data), isRaw, forceDisableEncrypt);
          },
          lua::Defaults(false))
      .RawMethod("LogFormat", &LogFormat);

  lua::ClassBuilder<AESPacketCrypto>(state, "ZuFramework.AESPacketCrypto")
      .Constructor<>()
      .StaticMethod("Encrypt",
                    [](lua::Bytes buffer, std::optional<std::string> key) {
                      return AESPacketCrypto::Encrypt(buffer, key);
                    })
      .StaticMethod("Decrypt",
                    [](lua::Bytes buffer, std::optional<std::string> key) {
                      return AESPacketCrypto::Decrypt(buffer, key);
                    })
      .StaticMethod("Md5Encode16",
                    [](const std::string& text) { return AESPacketCrypto::Md5Encode16(text); });

  // Members of the framework's Utility; the rest of Utility registers its own.
  lua::RegisterFunction(state, "ZuFramework.Utility.ParseEndPoint", [](const std::string& endPoint) {
    auto [host, port] = UtilityEndpoint::ParseEndPoint(endPoint);
    return std::make_tuple(host, port);
  });
  lua::RegisterFunction(state, "ZuFramework.Utility.ParseIPAddress", [](const std::string& ip) {
    return AddressText(UtilityEndpoint::ParseIPAddress(ip));
  });
  lua::RegisterFunction(state, "ZuFramework.Utility.ParseDNS", [](const std::string& domain) {
    return AddressText(UtilityEndpoint::ParseDNS(domain));
  });
}

}  // namespace ZuFramework::Net
