// Fuzz target over pb.decode, pb.slice, pb.unpack and pb.load. The first input byte picks the entry,
// the second the decode options, the rest is the data. Lua errors are expected outcomes; a crash, a
// sanitizer report or a broken invariant (a decoded table that does not encode again) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "luamods/pb/pb.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

const char* kDriver = R"lua(
local pb = require "pb"
local slice = require "pb.slice"
local TYPES = { "zutest.AllTypes", "zulegacy.Legacy", "zutest.Tree" }
local FORMATS = "vijuIJUbdxyqXYfFs@"
local OPTIONS = {
  { "enum_as_name", "enum_as_value" },
  { "int64_as_number", "int64_as_string", "int64_as_hexstring" },
  { "auto_default_values", "no_default_values", "use_default_values", "use_default_metatable" },
  { "no_decode_default_array", "decode_default_array" },
  { "no_decode_default_message", "decode_default_message" },
}

local function walk(s, depth)
  while true do
    local tag = s:unpack("v")
    if tag == nil then return end
    if type(tag) ~= "number" then error("tag too large") end
    local wire = tag % 8
    if wire == 0 then s:unpack("v")
    elseif wire == 1 then s:unpack("q")
    elseif wire == 5 then s:unpack("d")
    elseif wire == 2 then
      if depth < 8 and pcall(s.enter, s) then
        s:tohex()
        pcall(walk, s, depth + 1)
        s:leave()
      else
        s:unpack("s")
      end
    else
      error("bad wire type")
    end
  end
end

function fuzz_one(input)
  local mode = input:byte(1) % 6
  local flags = input:byte(2) or 0
  local body = input:sub(3)
  local div, chosen = 1, {}
  for _, choices in ipairs(OPTIONS) do
    local name = choices[math.floor(flags / div) % #choices + 1]
    pb.option(name)
    chosen[name] = true
    div = div * #choices
  end
  if mode <= 2 then
    local ty = TYPES[mode + 1]
    local ok, t = pcall(pb.decode, ty, body)
    -- Empty messages made up by decode_default_message may lack required fields, so only tables that
    -- hold what the wire held must encode again.
    if ok and not chosen.decode_default_message then
      local ok2, bytes = pcall(pb.encode, ty, t)
      if not ok2 then return "decoded table does not encode again: " .. tostring(bytes) end
      local ok3, err = pcall(pb.decode, ty, bytes)
      if not ok3 then return "re-encoded bytes do not decode: " .. tostring(err) end
    end
  elseif mode == 3 then
    local s = slice.new(body)
    pcall(walk, s, 0)
    s:level()
  elseif mode == 4 then
    local n = (body:byte(1) or 0) % 8
    local fmt = {}
    for i = 2, n + 1 do
      local b = body:byte(i) or 0
      fmt[#fmt + 1] = FORMATS:sub(b % #FORMATS + 1, b % #FORMATS + 1)
    end
    pcall(pb.unpack, body:sub(n + 2), table.concat(fmt))
  else
    local old = pb.state(nil)
    local ok = pcall(pb.load, body)
    if ok then for _ in pb.types() do end end
    pb.state(old)
  end
end
)lua";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The Lua heap on malloc, every block linked into a list that starts in static memory, so a leak check
// between inputs (libFuzzer runs one when an input leaves more allocations than frees) scans every live
// Lua block for pointers: a host object owned by a live userdata, such as a pb state's schemas, is
// reachable, and what the checker reports is truly lost. LuaJIT's own allocator maps memory the checker
// does not scan, and LuaJIT holds some blocks only through offset pointers (the trace compiler's IR
// buffer), hence the list.
struct alignas(16) HeapBlock {
  HeapBlock* prev;
  HeapBlock* next;
};

HeapBlock g_heap{&g_heap, &g_heap};

void Link(HeapBlock* b) {
  b->prev = &g_heap;
  b->next = g_heap.next;
  g_heap.next->prev = b;
  g_heap.next = b;
}

void Unlink(HeapBlock* b) {
  b->prev->next = b->next;
  b->next->prev = b->prev;
}

void* HeapAlloc(void*, void* ptr, size_t, size_t size) {
  HeapBlock* old = ptr != nullptr ? static_cast<HeapBlock*>(ptr) - 1 : nullptr;
  if (old != nullptr) Unlink(old);
  if (size == 0) {
    std::free(old);
    return nullptr;
  }
  auto* b = static_cast<HeapBlock*>(std::realloc(old, sizeof(HeapBlock) + size));
  if (b == nullptr) {  // the old block stays as it was
    if (old != nullptr) Link(old);
    return nullptr;
  }
  Link(b);
  return b + 1;
}

int Panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  std::fprintf(stderr, "pb_fuzz: unprotected Lua error: %s\n", message != nullptr ? message : "(no message)");
  std::abort();
}

lua_State* Setup() {
  lua_State* L = lua_newstate(&HeapAlloc, nullptr);
  if (L == nullptr) {
    std::fprintf(stderr, "pb_fuzz: LuaJIT does not take an allocator here (a 64-bit build without GC64)\n");
    std::abort();
  }
  lua_atpanic(L, &Panic);
  luaL_openlibs(L);
  for (lua_CFunction open :
       {luaopen_pb, luaopen_pb_io, luaopen_pb_conv, luaopen_pb_buffer, luaopen_pb_slice}) {
    lua_pushcfunction(L, open);
    lua_call(L, 0, 1);
    lua_pop(L, 1);
  }
  if (luaL_dostring(L, kDriver) != 0) {
    std::fprintf(stderr, "pb_fuzz: driver: %s\n", lua_tostring(L, -1));
    std::abort();
  }
  for (const char* set : {"test_all.pb", "test_legacy.pb"}) {
    lua_getglobal(L, "require");
    lua_pushstring(L, "pb");
    lua_call(L, 1, 1);
    lua_getfield(L, -1, "load");
    std::string bytes = ReadAll(std::string(ZU_PB_SET_DIR) + "/" + set);
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_call(L, 1, 1);
    if (!lua_toboolean(L, -1)) {
      std::fprintf(stderr, "pb_fuzz: cannot load %s\n", set);
      std::abort();
    }
    lua_settop(L, 0);
  }
  return L;
}

lua_State* g_state = nullptr;

// Closed at exit, so a leak checker sees every object the state still held
// freed, not lost.
void CloseState() {
  if (g_state != nullptr) lua_close(g_state);
  g_state = nullptr;
}

}  // namespace

// Before the first input, so libFuzzer does not count what the state keeps for
// good (loaded schemas, grown buffers) against the first inputs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_state = Setup();
  std::atexit(&CloseState);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = g_state;
  if (size == 0) return 0;
  lua_getglobal(L, "fuzz_one");
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  if (lua_pcall(L, 1, 1, 0) != 0 || lua_isstring(L, -1)) {
    std::fprintf(stderr, "pb_fuzz: %s\n", lua_tostring(L, -1));
    std::abort();
  }
  lua_settop(L, 0);
  // What the input made is freed within it, so libFuzzer's count of mallocs
  // and frees stays even and it runs a leak check only when something stayed.
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
