#include "luamods/struct/lua_struct.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kMaxIntSize = 8;

struct Header {
  bool little = true;  // native on the targets: x86-64 and arm64
  int align = 1;
};

struct Alignof {
  char c;
  double d;
};
constexpr int kNativeAlign = static_cast<int>(offsetof(Alignof, d));

bool NativeLittle() {
  const std::uint16_t one = 1;
  return *reinterpret_cast<const unsigned char*>(&one) == 1;
}

// Reads an optional decimal count after an option; `fallback` when absent.
int ReadCount(lua_State* L, const char** fmt, int fallback) {
  if (!std::isdigit(static_cast<unsigned char>(**fmt))) return fallback;
  long long n = 0;
  while (std::isdigit(static_cast<unsigned char>(**fmt))) {
    n = n * 10 + (*(*fmt)++ - '0');
    if (n > 0x7fffffff) luaL_error(L, "count in format is too large");
  }
  return static_cast<int>(n);
}

// The size of option `opt` (0 for options without a fixed size: s, c0, and
// for controls); handles the control options that change the header.
std::size_t OptionSize(lua_State* L, char opt, const char** fmt, Header* h, bool* isControl) {
  *isControl = false;
  switch (opt) {
    case 'B':
    case 'b':
      return 1;
    case 'H':
    case 'h':
      return 2;
    case 'L':
    case 'l':
      return 8;
    case 'T':
      return sizeof(std::size_t);
    case 'f':
      return sizeof(float);
    case 'd':
      return sizeof(double);
    case 'x':
      return 1;
    case 'c':
      return static_cast<std::size_t>(ReadCount(L, fmt, 1));
    case 'i':
    case 'I': {
      int size = ReadCount(L, fmt, static_cast<int>(sizeof(int)));
      if (size < 1 || size > kMaxIntSize)
        luaL_error(L, "integral size %d is out of limits [1,%d]", size, kMaxIntSize);
      return static_cast<std::size_t>(size);
    }
    case 's':
      return 0;
    case ' ':
      *isControl = true;
      return 0;
    case '>':
      *isControl = true;
      h->little = false;
      return 0;
    case '<':
      *isControl = true;
      h->little = true;
      return 0;
    case '=':
      *isControl = true;
      h->little = NativeLittle();
      return 0;
    case '!': {
      *isControl = true;
      int a = ReadCount(L, fmt, kNativeAlign);
      if (a < 1 || (a & (a - 1)) != 0) luaL_error(L, "alignment %d is not a power of 2", a);
      h->align = a;
      return 0;
    }
    default:
      luaL_error(L, "invalid format option '%c'", opt);
      return 0;
  }
}

// Padding before an item of `size` at offset `total`.
std::size_t Gap(std::size_t total, std::size_t size, char opt, const Header& h) {
  if (opt == 'c' || opt == 's' || opt == 'x' || size <= 1) return 0;
  std::size_t align = size < static_cast<std::size_t>(h.align) ? size : static_cast<std::size_t>(h.align);
  if ((align & (align - 1)) != 0) return 0;  // odd integer sizes ("i3") are not aligned
  return (align - (total & (align - 1))) & (align - 1);
}

void PutInteger(luaL_Buffer* b, std::uint64_t value, bool little, std::size_t size) {
  char bytes[kMaxIntSize];
  for (std::size_t i = 0; i < size; ++i) {
    bytes[little ? i : size - 1 - i] = static_cast<char>(value & 0xff);
    value >>= 8;
  }
  luaL_addlstring(b, bytes, size);
}

void PutReversible(luaL_Buffer* b, const void* data, std::size_t size, bool little) {
  char bytes[sizeof(double)];
  std::memcpy(bytes, data, size);
  if (little != NativeLittle()) {
    for (std::size_t i = 0; i < size / 2; ++i) {
      char t = bytes[i];
      bytes[i] = bytes[size - 1 - i];
      bytes[size - 1 - i] = t;
    }
  }
  luaL_addlstring(b, bytes, size);
}

std::uint64_t IntegerArg(lua_State* L, int arg, bool isSigned) {
  lua_Number n = luaL_checknumber(L, arg);
  if (!(n == n)) luaL_argerror(L, arg, "NaN is not an integer");
  if (isSigned || n < 0) {
    if (n < -9223372036854775808.0 || n >= 9223372036854775808.0)
      luaL_argerror(L, arg, "integer out of range");
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(n));
  }
  if (n >= 18446744073709551616.0) luaL_argerror(L, arg, "integer out of range");
  return static_cast<std::uint64_t>(n);
}

int Pack(lua_State* L) {
  const char* fmt = luaL_checkstring(L, 1);
  Header h;
  h.little = NativeLittle();
  int arg = 2;
  std::size_t total = 0;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  while (*fmt != '\0') {
    char opt = *fmt++;
    bool control = false;
    std::size_t size = OptionSize(L, opt, &fmt, &h, &control);
    if (control) continue;
    std::size_t gap = Gap(total, size, opt, h);
    total += gap;
    while (gap-- > 0) luaL_addchar(&b, '\0');
    switch (opt) {
      case 'b':
      case 'B':
      case 'h':
      case 'H':
      case 'l':
      case 'L':
      case 'T':
      case 'i':
      case 'I':
        PutInteger(&b, IntegerArg(L, arg++, std::islower(static_cast<unsigned char>(opt)) != 0), h.little,
                   size);
        break;
      case 'x':
        luaL_addchar(&b, '\0');
        break;
      case 'f': {
        float f = static_cast<float>(luaL_checknumber(L, arg++));
        PutReversible(&b, &f, sizeof f, h.little);
        break;
      }
      case 'd': {
        double d = luaL_checknumber(L, arg++);
        PutReversible(&b, &d, sizeof d, h.little);
        break;
      }
      case 'c':
      case 's': {
        std::size_t len = 0;
        const char* s = luaL_checklstring(L, arg, &len);
        if (opt == 's') {
          if (std::memchr(s, '\0', len) != nullptr) luaL_argerror(L, arg, "string for 's' contains zeros");
          luaL_addlstring(&b, s, len);
          luaL_addchar(&b, '\0');
          size = len + 1;
        } else if (size == 0) {
          luaL_addlstring(&b, s, len);
          size = len;
        } else {
          if (len < size) luaL_argerror(L, arg, "string too short");
          luaL_addlstring(&b, s, size);
        }
        ++arg;
        break;
      }
      default:
        break;
    }
    total += size;
  }
  luaL_pushresult(&b);
  return 1;
}

std::uint64_t GetInteger(const char* p, bool little, std::size_t size) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < size; ++i) {
    v = (v << 8) | static_cast<unsigned char>(p[little ? size - 1 - i : i]);
  }
  return v;
}

void GetReversible(void* out, const char* p, std::size_t size, bool little) {
  char bytes[sizeof(double)];
  std::memcpy(bytes, p, size);
  if (little != NativeLittle()) {
    for (std::size_t i = 0; i < size / 2; ++i) {
      char t = bytes[i];
      bytes[i] = bytes[size - 1 - i];
      bytes[size - 1 - i] = t;
    }
  }
  std::memcpy(out, bytes, size);
}

int Unpack(lua_State* L) {
  const char* fmt = luaL_checkstring(L, 1);
  std::size_t len = 0;
  const char* data = luaL_checklstring(L, 2, &len);
  lua_Number start = luaL_optnumber(L, 3, 1);
  luaL_argcheck(L, start >= 1, 3, "offset must be 1 or greater");
  std::size_t pos = static_cast<std::size_t>(start) - 1;
  Header h;
  h.little = NativeLittle();
  int results = 0;
  while (*fmt != '\0') {
    char opt = *fmt++;
    bool control = false;
    std::size_t size = OptionSize(L, opt, &fmt, &h, &control);
    if (control) continue;
    pos += Gap(pos, size, opt, h);
    if (pos > len || size > len - pos) luaL_argerror(L, 2, "data string too short");
    luaL_checkstack(L, 2, "too many results");
    switch (opt) {
      case 'b':
      case 'B':
      case 'h':
      case 'H':
      case 'l':
      case 'L':
      case 'T':
      case 'i':
      case 'I': {
        std::uint64_t v = GetInteger(data + pos, h.little, size);
        if (std::islower(static_cast<unsigned char>(opt))) {
          if (size < 8 && (v >> (size * 8 - 1)) != 0) v |= ~std::uint64_t{0} << (size * 8);
          lua_pushnumber(L, static_cast<lua_Number>(static_cast<std::int64_t>(v)));
        } else {
          lua_pushnumber(L, static_cast<lua_Number>(v));
        }
        ++results;
        break;
      }
      case 'x':
        break;
      case 'f': {
        float f = 0;
        GetReversible(&f, data + pos, sizeof f, h.little);
        lua_pushnumber(L, f);
        ++results;
        break;
      }
      case 'd': {
        double d = 0;
        GetReversible(&d, data + pos, sizeof d, h.little);
        lua_pushnumber(L, d);
        ++results;
        break;
      }
      case 'c': {
        if (size == 0) {
          if (results == 0 || lua_type(L, -1) != LUA_TNUMBER)
            luaL_error(L, "format 'c0' needs a previous size");
          lua_Number n = lua_tonumber(L, -1);
          lua_pop(L, 1);
          --results;
          // Written so that a NaN size (unpacked from the data by 'f' or 'd') is refused too.
          if (!(n >= 0 && n <= static_cast<lua_Number>(len - pos)))
            luaL_argerror(L, 2, "data string too short");
          size = static_cast<std::size_t>(n);
        }
        lua_pushlstring(L, data + pos, size);
        ++results;
        break;
      }
      case 's': {
        const void* end = std::memchr(data + pos, '\0', len - pos);
        if (end == nullptr) luaL_argerror(L, 2, "unfinished string in data");
        size = static_cast<std::size_t>(static_cast<const char*>(end) - (data + pos)) + 1;
        lua_pushlstring(L, data + pos, size - 1);
        ++results;
        break;
      }
      default:
        break;
    }
    pos += size;
  }
  lua_pushnumber(L, static_cast<lua_Number>(pos + 1));
  return results + 1;
}

int Size(lua_State* L) {
  const char* fmt = luaL_checkstring(L, 1);
  Header h;
  std::size_t total = 0;
  while (*fmt != '\0') {
    char opt = *fmt++;
    bool control = false;
    std::size_t size = OptionSize(L, opt, &fmt, &h, &control);
    if (control) continue;
    if (opt == 's' || (opt == 'c' && size == 0)) luaL_argerror(L, 1, "variable-size format in size");
    total += Gap(total, size, opt, h) + size;
  }
  lua_pushnumber(L, static_cast<lua_Number>(total));
  return 1;
}

const luaL_Reg kFunctions[] = {{"pack", Pack}, {"unpack", Unpack}, {"size", Size}, {nullptr, nullptr}};

}  // namespace

extern "C" int luaopen_struct(lua_State* L) {
  luaL_register(L, "struct", kFunctions);
  return 1;
}
