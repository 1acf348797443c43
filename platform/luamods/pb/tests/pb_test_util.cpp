#include "pb_test_util.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "luamods/pb/pb.h"

namespace {

// Canonical text of a Lua value: tables with keys sorted (numbers first, then strings), numbers in %.17g.
const char* kHelpers = R"lua(
local function ser(v)
  local t = type(v)
  if t == "string" then return string.format("%q", v) end
  if t == "number" then
    if v == math.floor(v) and math.abs(v) < 2^63 then return string.format("%.0f", v) end
    return string.format("%.17g", v)
  end
  if t ~= "table" then return tostring(v) end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b)
    local ta, tb = type(a), type(b)
    if ta ~= tb then return ta < tb end
    if ta == "boolean" then return (not a) and b end
    return a < b
  end)
  local parts = {}
  for _, k in ipairs(keys) do
    local ks = type(k) == "string" and k:match("^[%a_][%w_]*$") and k or "[" .. ser(k) .. "]"
    parts[#parts + 1] = ks .. "=" .. ser(v[k])
  end
  return "{" .. table.concat(parts, ",") .. "}"
end
_G.ser = ser
pb = require "pb"
)lua";

}  // namespace

LuaPb::LuaPb() : L(luaL_newstate()) {
  luaL_openlibs(L);
  for (lua_CFunction open :
       {luaopen_pb, luaopen_pb_io, luaopen_pb_conv, luaopen_pb_buffer, luaopen_pb_slice}) {
    lua_pushcfunction(L, open);
    lua_call(L, 0, 1);
    lua_pop(L, 1);
  }
  if (luaL_dostring(L, kHelpers) != 0) throw std::runtime_error(lua_tostring(L, -1));
}

LuaPb::~LuaPb() {
  lua_close(L);
}

std::string LuaPb::Run(const std::string& chunk) {
  int top = lua_gettop(L);
  std::string out;
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    out = std::string("error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
  } else {
    lua_getglobal(L, "ser");
    lua_insert(L, -2);
    if (lua_pcall(L, 1, 1, 0) != 0) {
      out = std::string("error in ser: ") + lua_tostring(L, -1);
    } else {
      size_t len = 0;
      const char* s = lua_tolstring(L, -1, &len);
      out.assign(s, len);
    }
  }
  lua_settop(L, top);
  return out;
}

bool LuaPb::LoadSet(const std::string& file_name) {
  SetBytes("__set", ReadFileBytes(SetPath(file_name)));
  return Run("return (pb.load(__set))") == "true";
}

void LuaPb::SetBytes(const char* global, const std::string& bytes) {
  lua_pushlstring(L, bytes.data(), bytes.size());
  lua_setglobal(L, global);
}

std::string LuaPb::GetBytes(const char* global) {
  lua_getglobal(L, global);
  size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  std::string out = s ? std::string(s, len) : std::string();
  lua_pop(L, 1);
  return out;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string SetPath(const std::string& file_name) {
  return std::string(ZU_PB_SET_DIR) + "/" + file_name;
}
