// Shared pieces of the pb modules: the error type every module function raises through, bounds-checked
// varint and fixed-width readers, the Lua <-> 64-bit integer rules ("#"-prefixed strings included) and
// access to the bytes of a string, a slice or a buffer argument.
//
//   int MyFn(lua_State* L);                         // may throw pbwire::Error
//   lua_pushcfunction(L, pbwire::Guarded<MyFn>);    // the error becomes a Lua error with its message
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace pbwire {

// Raised by module code; turned into a Lua error at the C function boundary.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Wraps a C function so that a thrown Error (or any std::exception) becomes a Lua error carrying its
// message. Only std::exception is caught: a Lua error unwinding through here must pass untouched.
template <lua_CFunction F>
int Guarded(lua_State* L) {
  std::string message;
  try {
    return F(L);
  } catch (const std::exception& e) {
    message = e.what();
  }
  lua_pushlstring(L, message.data(), message.size());
  message = std::string();
  return lua_error(L);
}

// How decoded 64-bit integers reach Lua.
enum class Int64Mode {
  kNumber,     // always a Lua number (exact up to 2^53)
  kString,     // a number when within [-2^31, 2^32), else "#<decimal>"
  kHexString,  // a number when within [-2^31, 2^32), else "#0x<hex>" of the 64-bit pattern
  kExact,      // a number when exact (|v| <= 2^53), else "#<decimal>"; used where no option applies
};

// Value ranges: kAny32 takes [-2^31, 2^32) and kAny64 takes [-2^63, 2^64), for raw wire values.
enum class IntKind { kInt32, kUInt32, kInt64, kUInt64, kAny32, kAny64 };

// Reads argument/stack slot `idx` as an integer of `kind`: a Lua number (fraction dropped), a numeric
// string, or a "#"-prefixed string ("#-12", "#0x1f"). Hex forms give the raw 64-bit pattern. Throws Error
// naming `what` for a wrong Lua type, a malformed string or a value out of the kind's range.
int64_t ReadInt(lua_State* L, int idx, IntKind kind, std::string_view what);
inline uint64_t ReadUInt(lua_State* L, int idx, IntKind kind, std::string_view what) {
  return static_cast<uint64_t>(ReadInt(L, idx, kind, what));
}

// Reads a Lua number (or numeric string) for a float or double field.
double ReadNumber(lua_State* L, int idx, std::string_view what);

void PushInt64(lua_State* L, int64_t v, Int64Mode mode);
void PushUInt64(lua_State* L, uint64_t v, Int64Mode mode);

// Lua type name of a slot, for messages.
inline const char* TypeName(lua_State* L, int idx) {
  return lua_typename(L, lua_type(L, idx));
}

// Varint reader over [p, end): false when truncated or longer than 10 bytes; advances p on success.
bool ReadVarint(const uint8_t*& p, const uint8_t* end, uint64_t* out);
void AppendVarint(std::string& out, uint64_t v);
inline uint64_t ZigZag64(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
inline int64_t UnZigZag64(uint64_t v) {
  return static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1));
}
inline uint32_t ZigZag32(int32_t v) {
  return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
}
inline int32_t UnZigZag32(uint32_t v) {
  return static_cast<int32_t>((v >> 1) ^ (~(v & 1) + 1));
}

// Hex dump as "0A 03 61": upper-case pairs separated by one space.
std::string ToHex(std::string_view bytes);
// Bytes of the hex digits in `text`; other characters are skipped. An odd digit count is an error.
std::string FromHex(std::string_view text);

// Bytes of a string, a pb.slice (its unread part) or a pb.buffer at `idx`; throws for anything else.
std::string_view ArgBytes(lua_State* L, int idx, std::string_view what);

// Resolves Lua's (i, j) range convention (1-based, negative from the end) against a length; returns the
// half-open [begin, end) in bytes, empty when the range is.
void LuaRange(lua_State* L, int i_idx, int j_idx, size_t len, size_t* begin, size_t* end);

// Stores the module table on the stack top in package.loaded[name] (when the package library is open).
void RecordLoaded(lua_State* L, const char* name);

// The buffer and slice objects, shared by pb.buffer, pb.slice, pb.pack/pb.unpack and pb.encode/decode.
struct Buffer {
  std::string data;
};
Buffer* ToBuffer(lua_State* L, int idx);  // nullptr when not a buffer
Buffer* CheckBuffer(lua_State* L, int idx);
Buffer* NewBuffer(lua_State* L);  // pushes it

// A reader over its own copy of the bytes. `cur` is the current view: [start, end) with the read position
// pos; enter() saves the current view on `saved` and narrows it.
struct SliceView {
  size_t start = 0;
  size_t pos = 0;
  size_t end = 0;
};
struct Slice {
  std::string data;
  SliceView cur;
  std::vector<SliceView> saved;
};
Slice* ToSlice(lua_State* L, int idx);  // nullptr when not a slice
Slice* CheckSlice(lua_State* L, int idx);
Slice* NewSlice(lua_State* L);  // pushes it

inline constexpr const char* kBufferMeta = "pb.Buffer";
inline constexpr const char* kSliceMeta = "pb.Slice";

// Appends the values at stack slots [first, top] to `out`, by format (see docs/pb.md). Throws Error.
void PackFormat(lua_State* L, std::string& out, std::string_view fmt, int first);
// Reads values from [*pos, end) of `data` by format, pushing them; returns how many were pushed. `base` is
// the start of the current view (for '@', '*' and '+'). Throws Error on malformed or truncated input.
int UnpackFormat(lua_State* L, std::string_view data, size_t base, size_t* pos, size_t end,
                 std::string_view fmt, int first_extra);

}  // namespace pbwire
