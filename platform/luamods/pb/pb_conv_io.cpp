// pb.conv (integer and float conversions between Lua values and wire values) and pb.io (binary file and
// standard stream access).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "pb.h"
#include "pb_wire.h"

namespace pbwire {
namespace {

// 64-bit results are numbers while exact (|v| <= 2^53), otherwise "#"-prefixed decimal strings; every
// function accepts numbers and "#" strings alike.

int EncodeInt32(lua_State* L) {
  lua_pushnumber(L, static_cast<uint32_t>(ReadInt(L, 1, IntKind::kAny32, "encode_int32")));
  return 1;
}
int DecodeInt32(lua_State* L) {
  lua_pushnumber(
      L, static_cast<int32_t>(static_cast<uint32_t>(ReadUInt(L, 1, IntKind::kAny64, "decode_int32"))));
  return 1;
}
int EncodeUInt32(lua_State* L) {
  lua_pushnumber(L, static_cast<uint32_t>(ReadInt(L, 1, IntKind::kAny32, "encode_uint32")));
  return 1;
}
int DecodeUInt32(lua_State* L) {
  lua_pushnumber(L, static_cast<uint32_t>(ReadUInt(L, 1, IntKind::kAny64, "decode_uint32")));
  return 1;
}
int EncodeSInt32(lua_State* L) {
  lua_pushnumber(L, ZigZag32(static_cast<int32_t>(ReadInt(L, 1, IntKind::kInt32, "encode_sint32"))));
  return 1;
}
int DecodeSInt32(lua_State* L) {
  lua_pushnumber(L, UnZigZag32(static_cast<uint32_t>(ReadUInt(L, 1, IntKind::kAny64, "decode_sint32"))));
  return 1;
}
int EncodeInt64(lua_State* L) {
  PushUInt64(L, ReadUInt(L, 1, IntKind::kAny64, "encode_int64"), Int64Mode::kExact);
  return 1;
}
int DecodeInt64(lua_State* L) {
  PushInt64(L, ReadInt(L, 1, IntKind::kAny64, "decode_int64"), Int64Mode::kExact);
  return 1;
}
int EncodeUInt64(lua_State* L) {
  PushUInt64(L, ReadUInt(L, 1, IntKind::kAny64, "encode_uint64"), Int64Mode::kExact);
  return 1;
}
int DecodeUInt64(lua_State* L) {
  PushUInt64(L, ReadUInt(L, 1, IntKind::kAny64, "decode_uint64"), Int64Mode::kExact);
  return 1;
}
int EncodeSInt64(lua_State* L) {
  PushUInt64(L, ZigZag64(ReadInt(L, 1, IntKind::kInt64, "encode_sint64")), Int64Mode::kExact);
  return 1;
}
int DecodeSInt64(lua_State* L) {
  PushInt64(L, UnZigZag64(ReadUInt(L, 1, IntKind::kAny64, "decode_sint64")), Int64Mode::kExact);
  return 1;
}
int EncodeFloat(lua_State* L) {
  float f = static_cast<float>(ReadNumber(L, 1, "encode_float"));
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  lua_pushnumber(L, bits);
  return 1;
}
int DecodeFloat(lua_State* L) {
  auto bits = static_cast<uint32_t>(ReadInt(L, 1, IntKind::kAny32, "decode_float"));
  float f;
  std::memcpy(&f, &bits, 4);
  lua_pushnumber(L, f);
  return 1;
}
int EncodeDouble(lua_State* L) {
  double d = ReadNumber(L, 1, "encode_double");
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  PushUInt64(L, bits, Int64Mode::kExact);
  return 1;
}
int DecodeDouble(lua_State* L) {
  uint64_t bits = ReadUInt(L, 1, IntKind::kAny64, "decode_double");
  double d;
  std::memcpy(&d, &bits, 8);
  lua_pushnumber(L, d);
  return 1;
}

const luaL_Reg kConvFuncs[] = {
    {"encode_int32", Guarded<EncodeInt32>},
    {"decode_int32", Guarded<DecodeInt32>},
    {"encode_uint32", Guarded<EncodeUInt32>},
    {"decode_uint32", Guarded<DecodeUInt32>},
    {"encode_sint32", Guarded<EncodeSInt32>},
    {"decode_sint32", Guarded<DecodeSInt32>},
    {"encode_int64", Guarded<EncodeInt64>},
    {"decode_int64", Guarded<DecodeInt64>},
    {"encode_uint64", Guarded<EncodeUInt64>},
    {"decode_uint64", Guarded<DecodeUInt64>},
    {"encode_sint64", Guarded<EncodeSInt64>},
    {"decode_sint64", Guarded<DecodeSInt64>},
    {"encode_float", Guarded<EncodeFloat>},
    {"decode_float", Guarded<DecodeFloat>},
    {"encode_double", Guarded<EncodeDouble>},
    {"decode_double", Guarded<DecodeDouble>},
    {nullptr, nullptr},
};

// ---- io -----------------------------------------------------------------------------------------------

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Failures are reported the way Lua's io library does: nil, a message and the error number.
int IoFail(lua_State* L, const std::string& name) {
  int err = errno;
  lua_pushnil(L);
  std::string msg = name + ": " + std::strerror(err);
  lua_pushlstring(L, msg.data(), msg.size());
  lua_pushnumber(L, err);
  return 3;
}

bool ReadAll(FILE* f, std::string* out) {
  char buf[16384];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  return !std::ferror(f);
}

int IoRead(lua_State* L) {
  std::string data;
  if (lua_isnoneornil(L, 1)) {
    if (!ReadAll(stdin, &data)) return IoFail(L, "stdin");
  } else {
    const char* name = luaL_checkstring(L, 1);
    File f(std::fopen(name, "rb"));
    if (!f) return IoFail(L, name);
    if (!ReadAll(f.get(), &data)) return IoFail(L, name);
  }
  lua_pushlstring(L, data.data(), data.size());
  return 1;
}

int IoWrite(lua_State* L) {
  for (int i = 1, top = lua_gettop(L); i <= top; ++i) {
    std::string_view bytes = ArgBytes(L, i, "pb.io.write");
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) return IoFail(L, "stdout");
  }
  std::fflush(stdout);
  lua_pushboolean(L, 1);
  return 1;
}

int IoDump(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  std::string data;
  for (int i = 2, top = lua_gettop(L); i <= top; ++i) data.append(ArgBytes(L, i, "pb.io.dump"));
  File f(std::fopen(name, "wb"));
  if (!f) return IoFail(L, name);
  if (std::fwrite(data.data(), 1, data.size(), f.get()) != data.size()) return IoFail(L, name);
  if (std::fclose(f.release()) != 0) return IoFail(L, name);
  lua_pushboolean(L, 1);
  return 1;
}

const luaL_Reg kIoFuncs[] = {
    {"read", Guarded<IoRead>},
    {"write", Guarded<IoWrite>},
    {"dump", Guarded<IoDump>},
    {nullptr, nullptr},
};

int OpenFuncs(lua_State* L, const char* name, const luaL_Reg* funcs) {
  lua_newtable(L);
  for (const luaL_Reg* r = funcs; r->name; ++r) {
    lua_pushcfunction(L, r->func);
    lua_setfield(L, -2, r->name);
  }
  RecordLoaded(L, name);
  return 1;
}

}  // namespace
}  // namespace pbwire

extern "C" int luaopen_pb_conv(lua_State* L) {
  return pbwire::OpenFuncs(L, "pb.conv", pbwire::kConvFuncs);
}
extern "C" int luaopen_pb_io(lua_State* L) {
  return pbwire::OpenFuncs(L, "pb.io", pbwire::kIoFuncs);
}
