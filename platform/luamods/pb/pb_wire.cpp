#include "pb_wire.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace pbwire {
namespace {

using Int128 = __int128;

constexpr Int128 kTwo64 = static_cast<Int128>(1) << 64;

[[noreturn]] void Fail(std::string_view what, const std::string& detail) {
  if (what.empty()) throw Error(detail);
  throw Error(std::string(what) + ": " + detail);
}

// Parses "#..." forms and plain decimal strings exactly. Returns false when `s` is not such a form.
bool ParseIntString(std::string_view s, Int128* out, bool* hex) {
  *hex = false;
  bool neg = false;
  size_t i = 0;
  if (i < s.size() && s[i] == '-') {
    neg = true;
    ++i;
  } else if (i < s.size() && s[i] == '+') {
    ++i;
  }
  int base = 10;
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
    *hex = true;
  }
  if (i >= s.size()) return false;
  Int128 v = 0;
  for (; i < s.size(); ++i) {
    int d;
    char c = s[i];
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return false;
    }
    v = v * base + d;
    if (v >= kTwo64) return false;
  }
  *out = neg ? -v : v;
  return true;
}

Int128 RangeCheck(Int128 v, bool hex, IntKind kind, std::string_view what) {
  Int128 lo = 0, hi = 0;
  switch (kind) {
    case IntKind::kInt32:
      lo = INT32_MIN, hi = INT32_MAX;
      break;
    case IntKind::kUInt32:
      lo = 0, hi = UINT32_MAX;
      break;
    case IntKind::kAny32:
      lo = INT32_MIN, hi = UINT32_MAX;
      break;
    case IntKind::kInt64:
      lo = INT64_MIN, hi = INT64_MAX;
      break;
    case IntKind::kUInt64:
      lo = 0, hi = kTwo64 - 1;
      break;
    case IntKind::kAny64:
      lo = INT64_MIN, hi = kTwo64 - 1;
      break;
  }
  // A hex string is a 64-bit pattern: for signed kinds read it as two's complement.
  if (hex && v >= 0 && (kind == IntKind::kInt64 || kind == IntKind::kInt32) && v > INT64_MAX) v -= kTwo64;
  if (v < lo || v > hi) Fail(what, "integer out of range");
  return v;
}

// The fraction is dropped. 2^64 and 2^63 are the doubles nearest the largest 64-bit values, which is what
// an int64_as_number decode of those values gives: they encode back as the largest values.
Int128 FromDouble(double d, IntKind kind, std::string_view what) {
  d = std::trunc(d);
  if (d == 18446744073709551616.0 && kind != IntKind::kInt64) return kTwo64 - 1;
  if (d == 9223372036854775808.0 && kind == IntKind::kInt64) return INT64_MAX;
  if (d <= -18446744073709551616.0 || d >= 18446744073709551616.0) Fail(what, "integer out of range");
  return d < 0 ? -static_cast<Int128>(static_cast<uint64_t>(-d))
               : static_cast<Int128>(static_cast<uint64_t>(d));
}

}  // namespace

int64_t ReadInt(lua_State* L, int idx, IntKind kind, std::string_view what) {
  Int128 v = 0;
  bool hex = false;
  int t = lua_type(L, idx);
  if (t == LUA_TNUMBER) {
    double d = lua_tonumber(L, idx);
    if (!std::isfinite(d)) Fail(what, "integer expected, got a non-finite number");
    v = FromDouble(d, kind, what);
  } else if (t == LUA_TSTRING) {
    size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    std::string_view sv(s, len);
    if (!sv.empty() && sv[0] == '#') {
      if (!ParseIntString(sv.substr(1), &v, &hex))
        Fail(what, "malformed integer string '" + std::string(sv) + "'");
    } else if (!ParseIntString(sv, &v, &hex)) {
      hex = false;
      if (!lua_isnumber(L, idx))
        Fail(what, "integer expected, got string '" + std::string(sv.substr(0, 40)) + "'");
      double d = lua_tonumber(L, idx);
      if (!std::isfinite(d)) Fail(what, "integer expected, got a non-finite number");
      v = FromDouble(d, kind, what);
    }
  } else {
    Fail(what, std::string("integer expected, got ") + TypeName(L, idx));
  }
  v = RangeCheck(v, hex, kind, what);
  return static_cast<int64_t>(static_cast<uint64_t>(v));
}

double ReadNumber(lua_State* L, int idx, std::string_view what) {
  if (!lua_isnumber(L, idx)) Fail(what, std::string("number expected, got ") + TypeName(L, idx));
  return lua_tonumber(L, idx);
}

namespace {

void PushWide(lua_State* L, Int128 v, uint64_t bits, Int64Mode mode) {
  char buf[48];
  switch (mode) {
    case Int64Mode::kNumber:
      lua_pushnumber(L, static_cast<double>(v));
      return;
    case Int64Mode::kString:
    case Int64Mode::kHexString:
      if (v >= INT32_MIN && v <= UINT32_MAX) {
        lua_pushnumber(L, static_cast<double>(v));
        return;
      }
      break;
    case Int64Mode::kExact: {
      constexpr Int128 kMax = static_cast<Int128>(1) << 53;
      if (v >= -kMax && v <= kMax) {
        lua_pushnumber(L, static_cast<double>(v));
        return;
      }
      break;
    }
  }
  if (mode == Int64Mode::kHexString) {
    std::snprintf(buf, sizeof buf, "#0x%llx", static_cast<unsigned long long>(bits));
  } else if (v < 0) {
    std::snprintf(buf, sizeof buf, "#%lld", static_cast<long long>(v));
  } else {
    std::snprintf(buf, sizeof buf, "#%llu", static_cast<unsigned long long>(v));
  }
  lua_pushstring(L, buf);
}

}  // namespace

void PushInt64(lua_State* L, int64_t v, Int64Mode mode) {
  PushWide(L, v, static_cast<uint64_t>(v), mode);
}
void PushUInt64(lua_State* L, uint64_t v, Int64Mode mode) {
  PushWide(L, v, v, mode);
}

bool ReadVarint(const uint8_t*& p, const uint8_t* end, uint64_t* out) {
  uint64_t v = 0;
  const uint8_t* q = p;
  for (int shift = 0; shift < 70; shift += 7) {
    if (q >= end) return false;
    uint8_t b = *q++;
    if (shift == 63 && b > 1) return false;
    v |= static_cast<uint64_t>(b & 0x7f) << shift;
    if ((b & 0x80) == 0) {
      *out = v;
      p = q;
      return true;
    }
  }
  return false;
}

void AppendVarint(std::string& out, uint64_t v) {
  char buf[10];
  int n = 0;
  while (v >= 0x80) {
    buf[n++] = static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  buf[n++] = static_cast<char>(v);
  out.append(buf, n);
}

std::string ToHex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out.push_back(' ');
    auto b = static_cast<uint8_t>(bytes[i]);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

std::string FromHex(std::string_view text) {
  std::string out;
  int high = -1;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      continue;
    }
    if (high < 0) {
      high = d;
    } else {
      out.push_back(static_cast<char>(high << 4 | d));
      high = -1;
    }
  }
  if (high >= 0) throw Error("fromhex: odd number of hex digits");
  return out;
}

namespace {

void* TestUData(lua_State* L, int idx, const char* meta) {
  void* p = lua_touserdata(L, idx);
  if (p == nullptr || !lua_getmetatable(L, idx)) return nullptr;
  lua_getfield(L, LUA_REGISTRYINDEX, meta);
  bool same = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return same ? p : nullptr;
}

}  // namespace

Buffer* ToBuffer(lua_State* L, int idx) {
  return static_cast<Buffer*>(TestUData(L, idx, kBufferMeta));
}
Slice* ToSlice(lua_State* L, int idx) {
  return static_cast<Slice*>(TestUData(L, idx, kSliceMeta));
}

Buffer* CheckBuffer(lua_State* L, int idx) {
  Buffer* b = ToBuffer(L, idx);
  if (b == nullptr) throw Error(std::string("pb.buffer expected, got ") + TypeName(L, idx));
  return b;
}

Slice* CheckSlice(lua_State* L, int idx) {
  Slice* s = ToSlice(L, idx);
  if (s == nullptr) throw Error(std::string("pb.slice expected, got ") + TypeName(L, idx));
  return s;
}

std::string_view ArgBytes(lua_State* L, int idx, std::string_view what) {
  int t = lua_type(L, idx);
  if (t == LUA_TSTRING || t == LUA_TNUMBER) {
    size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    return {s, len};
  }
  if (Buffer* b = ToBuffer(L, idx)) return b->data;
  if (Slice* s = ToSlice(L, idx))
    return std::string_view(s->data).substr(s->cur.pos, s->cur.end - s->cur.pos);
  Fail(what, std::string("string, pb.slice or pb.buffer expected, got ") + TypeName(L, idx));
}

void LuaRange(lua_State* L, int i_idx, int j_idx, size_t len, size_t* begin, size_t* end) {
  auto n = static_cast<lua_Number>(len);
  lua_Number i = lua_isnoneornil(L, i_idx) ? 1 : luaL_checknumber(L, i_idx);
  lua_Number j = lua_isnoneornil(L, j_idx) ? n : luaL_checknumber(L, j_idx);
  if (i < 0) i = n + i + 1;
  if (j < 0) j = n + j + 1;
  if (i < 1) i = 1;
  if (j > n) j = n;
  if (i > j) {
    *begin = *end = 0;
    return;
  }
  *begin = static_cast<size_t>(i) - 1;
  *end = static_cast<size_t>(j);
}

void RecordLoaded(lua_State* L, const char* name) {
  lua_getglobal(L, "package");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "loaded");
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, -3);
      lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

namespace {

template <typename T>
void AppendFixed(std::string& out, T v) {
  char buf[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i)
    buf[i] = static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xff);
  out.append(buf, sizeof(T));
}

std::string PackWhat(char c, int arg) {
  return std::string("pack '") + c + "' (argument " + std::to_string(arg) + ")";
}

}  // namespace

void PackFormat(lua_State* L, std::string& out, std::string_view fmt, int first) {
  int arg = first;
  int top = lua_gettop(L);
  std::vector<size_t> open;
  for (char c : fmt) {
    if (c == ' ' || c == '\t' || c == '\n') continue;
    if (c == '(') {
      open.push_back(out.size());
      continue;
    }
    if (c == ')') {
      if (open.empty()) throw Error("pack: unbalanced ')' in format");
      size_t start = open.back();
      open.pop_back();
      std::string len;
      AppendVarint(len, out.size() - start);
      out.insert(start, len);
      continue;
    }
    if (arg > top) throw Error(std::string("pack '") + c + "': missing argument " + std::to_string(arg));
    // Values are read without a label; a failure gets the format character and argument added here.
    constexpr std::string_view what;
    try {
      switch (c) {
        case 'v':
          AppendVarint(out, ReadUInt(L, arg, IntKind::kAny64, what));
          break;
        case 'i':
          AppendVarint(out, static_cast<uint64_t>(ReadInt(L, arg, IntKind::kInt32, what)));
          break;
        case 'u':
          AppendVarint(out, ReadUInt(L, arg, IntKind::kUInt32, what));
          break;
        case 'I':
          AppendVarint(out, static_cast<uint64_t>(ReadInt(L, arg, IntKind::kInt64, what)));
          break;
        case 'U':
          AppendVarint(out, ReadUInt(L, arg, IntKind::kUInt64, what));
          break;
        case 'j':
          AppendVarint(out, ZigZag32(static_cast<int32_t>(ReadInt(L, arg, IntKind::kInt32, what))));
          break;
        case 'J':
          AppendVarint(out, ZigZag64(ReadInt(L, arg, IntKind::kInt64, what)));
          break;
        case 'b':
          AppendVarint(out, lua_toboolean(L, arg) ? 1 : 0);
          break;
        case 'd':
          AppendFixed(out, static_cast<uint32_t>(ReadInt(L, arg, IntKind::kAny32, what)));
          break;
        case 'x':
          AppendFixed(out, static_cast<uint32_t>(ReadInt(L, arg, IntKind::kUInt32, what)));
          break;
        case 'y':
          AppendFixed(out, static_cast<uint32_t>(ReadInt(L, arg, IntKind::kInt32, what)));
          break;
        case 'q':
          AppendFixed(out, ReadUInt(L, arg, IntKind::kAny64, what));
          break;
        case 'X':
          AppendFixed(out, ReadUInt(L, arg, IntKind::kUInt64, what));
          break;
        case 'Y':
          AppendFixed(out, static_cast<uint64_t>(ReadInt(L, arg, IntKind::kInt64, what)));
          break;
        case 'f': {
          float f = static_cast<float>(ReadNumber(L, arg, what));
          uint32_t bits;
          std::memcpy(&bits, &f, 4);
          AppendFixed(out, bits);
          break;
        }
        case 'F': {
          double d = ReadNumber(L, arg, what);
          uint64_t bits;
          std::memcpy(&bits, &d, 8);
          AppendFixed(out, bits);
          break;
        }
        case 's': {
          std::string_view bytes = ArgBytes(L, arg, what);
          AppendVarint(out, bytes.size());
          out.append(bytes);
          break;
        }
        case 'c':
          out.append(ArgBytes(L, arg, what));
          break;
        default:
          throw Error(std::string("pack: invalid format character '") + c + "'");
      }
    } catch (const Error& e) {
      if (std::strchr("vijuIJUbdxyqXYfFsc", c) == nullptr) throw;
      throw Error(PackWhat(c, arg) + ": " + e.what());
    }
    ++arg;
  }
  if (!open.empty()) throw Error("pack: unbalanced '(' in format");
}

namespace {

template <typename T>
bool ReadFixed(std::string_view data, size_t* pos, size_t end, T* out) {
  if (end - *pos < sizeof(T)) return false;
  uint64_t v = 0;
  for (size_t i = 0; i < sizeof(T); ++i)
    v |= static_cast<uint64_t>(static_cast<uint8_t>(data[*pos + i])) << (8 * i);
  *out = static_cast<T>(v);
  *pos += sizeof(T);
  return true;
}

}  // namespace

int UnpackFormat(lua_State* L, std::string_view data, size_t base, size_t* pos, size_t end,
                 std::string_view fmt, int first_extra) {
  int pushed = 0;
  int extra = first_extra;
  auto bad = [&](char c) -> Error {
    return Error(std::string("unpack '") + c + "': invalid or truncated value at offset " +
                 std::to_string(*pos - base + 1));
  };
  auto read_varint = [&](char c) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.data()) + *pos;
    const auto* e = reinterpret_cast<const uint8_t*>(data.data()) + end;
    uint64_t v = 0;
    if (!ReadVarint(p, e, &v)) throw bad(c);
    *pos = p - reinterpret_cast<const uint8_t*>(data.data());
    return v;
  };
  for (char c : fmt) {
    if (c == ' ' || c == '\t' || c == '\n') continue;
    luaL_checkstack(L, 2, "unpack: too many results");
    if (c == '@') {
      lua_pushnumber(L, static_cast<lua_Number>(*pos - base + 1));
      ++pushed;
      continue;
    }
    if (c == '*' || c == '+') {
      int64_t n = ReadInt(L, extra++, IntKind::kInt64, std::string("unpack '") + c + "'");
      int64_t target = c == '*' ? static_cast<int64_t>(base) + n - 1 : static_cast<int64_t>(*pos) + n;
      if (target < static_cast<int64_t>(base) || target > static_cast<int64_t>(end))
        throw Error(std::string("unpack '") + c + "': position out of the current view");
      *pos = static_cast<size_t>(target);
      continue;
    }
    if (std::strchr("vijuIJUbdxyqXYfFsc", c) == nullptr)
      throw Error(std::string("unpack: invalid format character '") + c + "'");
    if (*pos >= end) {
      // Reading at the very end is how a loop over fields stops: the value reads as nil.
      lua_pushnil(L);
      return pushed + 1;
    }
    switch (c) {
      case 'v':
        PushUInt64(L, read_varint(c), Int64Mode::kExact);
        break;
      case 'i':
        lua_pushnumber(L, static_cast<int32_t>(read_varint(c)));
        break;
      case 'u':
        lua_pushnumber(L, static_cast<uint32_t>(read_varint(c)));
        break;
      case 'I':
        PushInt64(L, static_cast<int64_t>(read_varint(c)), Int64Mode::kExact);
        break;
      case 'U':
        PushUInt64(L, read_varint(c), Int64Mode::kExact);
        break;
      case 'j':
        lua_pushnumber(L, UnZigZag32(static_cast<uint32_t>(read_varint(c))));
        break;
      case 'J':
        PushInt64(L, UnZigZag64(read_varint(c)), Int64Mode::kExact);
        break;
      case 'b':
        lua_pushboolean(L, read_varint(c) != 0);
        break;
      case 'd':
      case 'x': {
        uint32_t v;
        if (!ReadFixed(data, pos, end, &v)) throw bad(c);
        lua_pushnumber(L, v);
        break;
      }
      case 'y': {
        uint32_t v;
        if (!ReadFixed(data, pos, end, &v)) throw bad(c);
        lua_pushnumber(L, static_cast<int32_t>(v));
        break;
      }
      case 'q':
      case 'X': {
        uint64_t v;
        if (!ReadFixed(data, pos, end, &v)) throw bad(c);
        PushUInt64(L, v, Int64Mode::kExact);
        break;
      }
      case 'Y': {
        uint64_t v;
        if (!ReadFixed(data, pos, end, &v)) throw bad(c);
        PushInt64(L, static_cast<int64_t>(v), Int64Mode::kExact);
        break;
      }
      case 'f': {
        uint32_t v;
        if (!ReadFixed(data, pos, end, &v)) throw bad(c);
        float f;
        std::memcpy(&f, &v, 4);
        lua_pushnumber(L, f);
        break;
      }
      case 'F': {
        uint64_t v;
        if (!ReadFixed(data, pos, end, &v)) throw bad(c);
        double d;
        std::memcpy(&d, &v, 8);
        lua_pushnumber(L, d);
        break;
      }
      case 's': {
        size_t at = *pos;
        uint64_t len = read_varint(c);
        if (len > end - *pos) {
          *pos = at;
          throw bad(c);
        }
        lua_pushlstring(L, data.data() + *pos, static_cast<size_t>(len));
        *pos += static_cast<size_t>(len);
        break;
      }
      case 'c': {
        int64_t n = ReadInt(L, extra++, IntKind::kInt64, "unpack 'c' count");
        if (n < 0 || static_cast<uint64_t>(n) > end - *pos) throw bad(c);
        lua_pushlstring(L, data.data() + *pos, static_cast<size_t>(n));
        *pos += static_cast<size_t>(n);
        break;
      }
    }
    ++pushed;
  }
  return pushed;
}

}  // namespace pbwire
