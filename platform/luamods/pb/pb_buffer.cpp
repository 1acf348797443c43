// pb.buffer (a growing wire-format writer) and pb.slice (a bounds-checked reader with nested views).
#include <cstdio>
#include <new>

#include "pb.h"
#include "pb_wire.h"

namespace pbwire {
namespace {

template <typename T>
int Gc(lua_State* L) {
  if (auto* p = static_cast<T*>(lua_touserdata(L, 1))) p->~T();
  return 0;
}

// ---- buffer -------------------------------------------------------------------------------------------

int BufNew(lua_State* L) {
  int first = 1;
  // Called as buffer.new(...) or buffer(...) through the module's __call (the module comes first then).
  if (lua_istable(L, 1)) first = 2;
  Buffer* b = NewBuffer(L);
  int top = lua_gettop(L);
  for (int i = first; i < top; ++i) b->data.append(ArgBytes(L, i, "buffer.new"));
  return 1;
}

int BufReset(lua_State* L) {
  Buffer* b = CheckBuffer(L, 1);
  std::string fresh;
  for (int i = 2, top = lua_gettop(L); i <= top; ++i) fresh.append(ArgBytes(L, i, "buffer.reset"));
  b->data.swap(fresh);
  lua_settop(L, 1);
  return 1;
}

int BufDelete(lua_State* L) {
  Buffer* b = CheckBuffer(L, 1);
  std::string().swap(b->data);
  return 0;
}

int BufLen(lua_State* L) {
  lua_pushnumber(L, static_cast<lua_Number>(CheckBuffer(L, 1)->data.size()));
  return 1;
}

int BufToString(lua_State* L) {
  Buffer* b = CheckBuffer(L, 1);
  lua_pushfstring(L, "pb.Buffer: %p", static_cast<void*>(b));
  return 1;
}

int BufPack(lua_State* L) {
  Buffer* b = CheckBuffer(L, 1);
  size_t len = 0;
  const char* fmt = luaL_checklstring(L, 2, &len);
  // Pack into a scratch copy so a failing value leaves the buffer as it was.
  std::string out = b->data;
  PackFormat(L, out, std::string_view(fmt, len), 3);
  b->data.swap(out);
  lua_settop(L, 1);
  return 1;
}

int BufResult(lua_State* L) {
  Buffer* b = CheckBuffer(L, 1);
  size_t begin, end;
  LuaRange(L, 2, 3, b->data.size(), &begin, &end);
  lua_pushlstring(L, b->data.data() + begin, end - begin);
  return 1;
}

int BufToHex(lua_State* L) {
  Buffer* b = CheckBuffer(L, 1);
  size_t begin, end;
  LuaRange(L, 2, 3, b->data.size(), &begin, &end);
  std::string hex = ToHex(std::string_view(b->data).substr(begin, end - begin));
  lua_pushlstring(L, hex.data(), hex.size());
  return 1;
}

const luaL_Reg kBufferFuncs[] = {
    {"new", Guarded<BufNew>},     {"reset", Guarded<BufReset>},       {"delete", Guarded<BufDelete>},
    {"len", Guarded<BufLen>},     {"pack", Guarded<BufPack>},         {"result", Guarded<BufResult>},
    {"tohex", Guarded<BufToHex>}, {"tostring", Guarded<BufToString>}, {nullptr, nullptr},
};

// ---- slice --------------------------------------------------------------------------------------------

void SliceReset(Slice* s, std::string_view data) {
  s->data.assign(data);
  s->cur = SliceView{0, 0, s->data.size()};
  s->saved.clear();
}

int SliceNew(lua_State* L) {
  int first = lua_istable(L, 1) ? 2 : 1;
  std::string_view data = lua_isnoneornil(L, first) ? std::string_view() : ArgBytes(L, first, "slice.new");
  size_t begin, end;
  LuaRange(L, first + 1, first + 2, data.size(), &begin, &end);
  std::string copy(data.substr(begin, end - begin));
  Slice* s = NewSlice(L);
  SliceReset(s, copy);
  return 1;
}

int SliceResetFn(lua_State* L) {
  Slice* s = CheckSlice(L, 1);
  std::string_view data = lua_isnoneornil(L, 2) ? std::string_view() : ArgBytes(L, 2, "slice.reset");
  size_t begin, end;
  LuaRange(L, 3, 4, data.size(), &begin, &end);
  std::string copy(data.substr(begin, end - begin));
  SliceReset(s, copy);
  lua_settop(L, 1);
  return 1;
}

int SliceDelete(lua_State* L) {
  Slice* s = CheckSlice(L, 1);
  SliceReset(s, {});
  s->data.shrink_to_fit();
  return 0;
}

int SliceLen(lua_State* L) {
  Slice* s = CheckSlice(L, 1);
  lua_pushnumber(L, static_cast<lua_Number>(s->cur.end - s->cur.pos));
  return 1;
}

int SliceToString(lua_State* L) {
  Slice* s = CheckSlice(L, 1);
  lua_pushfstring(L, "pb.Slice: %p", static_cast<void*>(s));
  return 1;
}

int SliceUnpack(lua_State* L) {
  Slice* s = CheckSlice(L, 1);
  size_t len = 0;
  const char* fmt = luaL_checklstring(L, 2, &len);
  // The position only moves when the whole format has been read.
  size_t pos = s->cur.pos;
  int n = UnpackFormat(L, s->data, s->cur.start, &pos, s->cur.end, std::string_view(fmt, len), 3);
  s->cur.pos = pos;
  return n;
}

int SliceEnter(lua_State* L) {
  Slice* s = CheckSlice(L, 1);
  SliceView inner;
  if (lua_isnoneornil(L, 2)) {
    const auto* base = reinterpret_cast<const uint8_t*>(s->data.data());
    const uint8_t* p = base + s->cur.pos;
    uint64_t len = 0;
    if (!ReadVarint(p, base + s->cur.end, &len) || len > static_cast<uint64_t>(base + s->cur.end - p))
      throw Error("slice.enter: no length-delimited value at offset " +
                  std::to_string(s->cur.pos - s->cur.start + 1));
    size_t start = p - base;
    inner = SliceView{start, start, start + static_cast<size_t>(len)};
    s->cur.pos = inner.end;  // the outer view resumes after the entered value
  } else {
    size_t begin, end;
    LuaRange(L, 2, 3, s->cur.end - s->cur.start, &begin, &end);
    inner = SliceView{s->cur.start + begin, s->cur.start + begin, s->cur.start + end};
  }
  s->saved.push_back(s->cur);
  s->cur = inner;
  lua_settop(L, 1);
  return 1;
}

int SliceLeave(lua_State* L) {
  Slice* s = CheckSlice(L, 1);
  lua_Number n = luaL_optnumber(L, 2, 1);
  for (; n >= 1 && !s->saved.empty(); n -= 1) {
    s->cur = s->saved.back();
    s->saved.pop_back();
  }
  lua_settop(L, 1);
  lua_pushnumber(L, static_cast<lua_Number>(s->saved.size()));
  return 2;
}

int SliceLevel(lua_State* L) {
  Slice* s = CheckSlice(L, 1);
  if (lua_isnoneornil(L, 2)) {
    lua_pushnumber(L, static_cast<lua_Number>(s->saved.size()));
    return 1;
  }
  // Level 0 is the outermost view, level() is the current one.
  auto level = static_cast<long>(luaL_checknumber(L, 2));
  auto depth = static_cast<long>(s->saved.size());
  if (level < 0) level = depth + level + 1;
  if (level < 0 || level > depth) return 0;
  const SliceView& v = level == depth ? s->cur : s->saved[level];
  lua_pushnumber(L, static_cast<lua_Number>(v.pos + 1));
  lua_pushnumber(L, static_cast<lua_Number>(v.start + 1));
  lua_pushnumber(L, static_cast<lua_Number>(v.end));
  return 3;
}

std::string_view ViewBytes(lua_State* L, Slice* s) {
  size_t begin, end;
  LuaRange(L, 2, 3, s->cur.end - s->cur.start, &begin, &end);
  return std::string_view(s->data).substr(s->cur.start + begin, end - begin);
}

int SliceResult(lua_State* L) {
  Slice* s = CheckSlice(L, 1);
  std::string_view v = ViewBytes(L, s);
  lua_pushlstring(L, v.data(), v.size());
  return 1;
}

int SliceToHex(lua_State* L) {
  Slice* s = CheckSlice(L, 1);
  std::string hex = ToHex(ViewBytes(L, s));
  lua_pushlstring(L, hex.data(), hex.size());
  return 1;
}

const luaL_Reg kSliceFuncs[] = {
    {"new", Guarded<SliceNew>},     {"reset", Guarded<SliceResetFn>},     {"delete", Guarded<SliceDelete>},
    {"len", Guarded<SliceLen>},     {"unpack", Guarded<SliceUnpack>},     {"enter", Guarded<SliceEnter>},
    {"leave", Guarded<SliceLeave>}, {"level", Guarded<SliceLevel>},       {"result", Guarded<SliceResult>},
    {"tohex", Guarded<SliceToHex>}, {"tostring", Guarded<SliceToString>}, {nullptr, nullptr},
};

// Creates (once per state) the metatable `meta` whose methods are `funcs`; leaves it on the stack.
void PushMeta(lua_State* L, const char* meta, const luaL_Reg* funcs, lua_CFunction gc, lua_CFunction len,
              lua_CFunction tostr) {
  if (!luaL_newmetatable(L, meta)) return;
  lua_newtable(L);
  for (const luaL_Reg* r = funcs; r->name; ++r) {
    lua_pushcfunction(L, r->func);
    lua_setfield(L, -2, r->name);
  }
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, gc);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, len);
  lua_setfield(L, -2, "__len");
  lua_pushcfunction(L, tostr);
  lua_setfield(L, -2, "__tostring");
}

int OpenModule(lua_State* L, const char* name, const luaL_Reg* funcs, lua_CFunction ctor) {
  lua_newtable(L);
  for (const luaL_Reg* r = funcs; r->name; ++r) {
    lua_pushcfunction(L, r->func);
    lua_setfield(L, -2, r->name);
  }
  // module(...) is module.new(...).
  lua_newtable(L);
  lua_pushcfunction(L, ctor);
  lua_setfield(L, -2, "__call");
  lua_setmetatable(L, -2);
  RecordLoaded(L, name);
  return 1;
}

}  // namespace

Buffer* NewBuffer(lua_State* L) {
  void* mem = lua_newuserdata(L, sizeof(Buffer));
  auto* b = new (mem) Buffer();
  PushMeta(L, kBufferMeta, kBufferFuncs, Gc<Buffer>, Guarded<BufLen>, Guarded<BufToString>);
  lua_setmetatable(L, -2);
  return b;
}

Slice* NewSlice(lua_State* L) {
  void* mem = lua_newuserdata(L, sizeof(Slice));
  auto* s = new (mem) Slice();
  PushMeta(L, kSliceMeta, kSliceFuncs, Gc<Slice>, Guarded<SliceLen>, Guarded<SliceToString>);
  lua_setmetatable(L, -2);
  return s;
}

}  // namespace pbwire

extern "C" int luaopen_pb_buffer(lua_State* L) {
  using namespace pbwire;
  return OpenModule(L, "pb.buffer", kBufferFuncs, Guarded<BufNew>);
}

extern "C" int luaopen_pb_slice(lua_State* L) {
  using namespace pbwire;
  return OpenModule(L, "pb.slice", kSliceFuncs, Guarded<SliceNew>);
}
