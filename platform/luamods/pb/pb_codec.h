// The table <-> wire codec of pb.encode / pb.decode, driven by the plans of pb_plan.h, and the per-state
// data it shares with the module: options, the schema, the output sink and scratch space that calls
// reuse.
//
//   pbcodec::WorkspaceLease ws(st->workspace);           // a nested call (from a hook) gets its own
//   pbcodec::EncodeTable(L, plan, message, keys_idx, table_idx, *ws);
//   lua_pushlstring(L, ws->sink.chars(), ws->sink.size());
//
// `keys_idx` is the stack slot of the Lua table holding plan.keys as strings (same indexes).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pb_plan.h"
#include "pb_schema.h"
#include "pb_wire.h"

namespace pbcodec {

inline constexpr int kMaxDepth = 100;

enum class DefaultMode { kAuto, kNone, kCopy, kMeta };

struct Options {
  bool enum_as_name = true;
  pbwire::Int64Mode int64 = pbwire::Int64Mode::kNumber;
  DefaultMode defaults = DefaultMode::kAuto;
  bool default_array = false;
  bool default_message = false;
  bool hooks = false;
};

// The hash size a decoded table of `m` starts with.
inline int TableHint(const pbplan::Message& m) {
  size_t n = m.fields.size() + m.oneofs.size();
  return static_cast<int>(n < 64 ? n : 64);
}

inline DefaultMode EffectiveDefaults(const Options& o, const pbplan::Message& m) {
  if (o.defaults != DefaultMode::kAuto) return o.defaults;
  return m.proto3 ? DefaultMode::kCopy : DefaultMode::kNone;
}

// A growing byte buffer written at its end. Sub-messages get a one-byte length placeholder that is
// widened (the payload moved up) only when the payload turns out to need more.
class Sink {
 public:
  size_t size() const { return size_; }
  uint8_t* data() { return data_.get(); }
  const char* chars() const { return reinterpret_cast<const char*>(data_.get()); }
  void Truncate(size_t n) { size_ = n; }
  // After writing through Ensure's pointer: the new end.
  void SetEnd(uint8_t* end) { size_ = static_cast<size_t>(end - data_.get()); }

  uint8_t* Ensure(size_t n) {
    if (cap_ - size_ < n) Grow(n);
    return data_.get() + size_;
  }
  void Byte(uint8_t b) {
    *Ensure(1) = b;
    ++size_;
  }
  void Raw(const void* p, size_t n) {
    if (n == 0) return;
    std::memcpy(Ensure(n), p, n);
    size_ += n;
  }
  void Varint(uint64_t v) {
    uint8_t* p = Ensure(10);
    size_t n = 0;
    while (v >= 0x80) {
      p[n++] = static_cast<uint8_t>(v | 0x80);
      v >>= 7;
    }
    p[n++] = static_cast<uint8_t>(v);
    size_ += n;
  }
  void Fixed32(uint32_t v) {
    uint8_t* p = Ensure(4);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    size_ += 4;
  }
  void Fixed64(uint64_t v) {
    uint8_t* p = Ensure(8);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    size_ += 8;
  }
  // Starts a length-delimited payload; returns where it begins.
  size_t OpenLength() {
    Byte(0);
    return size_;
  }
  // Writes the length of the payload begun at `start` in front of it.
  void CloseLength(size_t start) {
    size_t len = size_ - start;
    if (len < 0x80) {
      data_[start - 1] = static_cast<uint8_t>(len);
    } else {
      WidenLength(start, len);
    }
  }
  // Drops a large buffer after a big message, so one such call does not hold its memory for good.
  void Release();

 private:
  void Grow(size_t n);
  void WidenLength(size_t start, size_t len);

  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
  size_t cap_ = 0;
};

// One map entry written by the encoder, for putting entries in key order.
struct MapRecord {
  uint64_t number = 0;    // integer keys, ordered as unsigned (signed keys offset by 2^63); string keys:
                          // their first eight bytes, big-endian, zero-padded
  size_t key_offset = 0;  // string keys: their bytes in the sink
  size_t key_length = 0;
  size_t begin = 0;  // the whole entry record in the sink
  size_t end = 0;
};

// Closed-enum numbers a message does not name: written after its known fields, as libprotobuf writes
// the unknown fields they become.
struct TailValue {
  uint32_t number = 0;
  int64_t value = 0;
};

// The decoder's frames (presence bits, array slots, oneof members of each message being read), one
// after another. Frames are addressed by offset: a nested frame may move the storage.
class FrameStack {
 public:
  size_t size() const { return size_; }
  // Adds n zeroed words; returns the offset of the first.
  size_t Push(size_t n) {
    if (cap_ - size_ < n) Grow(n);
    size_t at = size_;
    for (size_t i = 0; i < n; ++i) data_[at + i] = 0;
    size_ += n;
    return at;
  }
  void Pop(size_t to) { size_ = to; }
  uint32_t& operator[](size_t i) { return data_[i]; }
  void Release();

 private:
  void Grow(size_t n);

  std::unique_ptr<uint32_t[]> data_;
  size_t size_ = 0;
  size_t cap_ = 0;
};

struct Workspace {
  Sink sink;
  std::vector<MapRecord> records;
  std::vector<TailValue> tails;
  std::vector<uint8_t> scratch;
  FrameStack frames;
  bool busy = false;
  void Reset();
};

// The state's workspace for the outermost call; a call made while it is in use (a hook, a metamethod)
// gets a private one.
class WorkspaceLease {
 public:
  explicit WorkspaceLease(Workspace& shared) : ws_(shared.busy ? own_.emplace() : shared) { ws_.busy = true; }
  ~WorkspaceLease() {
    ws_.Reset();
    ws_.busy = false;
  }
  WorkspaceLease(const WorkspaceLease&) = delete;
  WorkspaceLease& operator=(const WorkspaceLease&) = delete;
  Workspace* operator->() { return &ws_; }
  Workspace& operator*() { return ws_; }

 private:
  std::optional<Workspace> own_;
  Workspace& ws_;
};

// One pb state: schemas and options. Its environment table holds the Lua-side data: "defaults" (tables set
// by pb.defaults), "hooks", "cache" (computed default tables, dropped when schemas or options change), and
// at [1] the keys table of the current plans and at [2] a cache from type names to plan indexes.
struct State {
  pbschema::Schema schema;
  Options opts;
  unsigned option_stamp = 0;
  unsigned cache_generation = ~0u;
  unsigned cache_stamp = ~0u;
  unsigned keys_generation = ~0u;
  // Set once a defaults table was set or handed to a script (pb.defaults, use_default_metatable): decoding
  // then copies from that table, which the script may have changed, instead of from the plans.
  bool defaults_exposed = false;
  Workspace workspace;
};

inline constexpr int kKeysSlot = 1;
inline constexpr int kTypesSlot = 2;

// In pb_module.cpp: the environment table `name` of the state at `state_idx`, pushed; and the defaults
// table of `m` (set by pb.defaults, else computed and cached), pushed.
void PushEnvOf(lua_State* L, int state_idx, const char* name);
void PushDefaults(lua_State* L, State* st, int state_idx, const pbplan::Plan& plan, const pbplan::Message& m);

// Pushes the default value of a field as a decoded table holds it under `o`; enum names come from the
// keys table at `keys` when it is not 0.
void PushFieldDefault(lua_State* L, const Options& o, const pbplan::Plan& plan, const pbplan::Field& f,
                      int keys);

// Appends the encoding of the table at `t` as message `m` to ws.sink. Throws pbwire::Error.
void EncodeTable(lua_State* L, const pbplan::Plan& plan, const pbplan::Message& m, int keys, int t,
                 Workspace& ws);

// Decodes `data` as message `m`. The table to fill is on the stack top (`fresh`: made for this call, so
// it holds nothing yet); on return that slot holds the result (the table, or what its hook returned).
// Malformed data, a missing required field or too deep a nesting throws pbwire::Error before any table
// is touched or any hook runs. `data` must stay valid and unchanged while hooks run.
void DecodeBytes(lua_State* L, State* st, int state_idx, const pbplan::Plan& plan, const pbplan::Message& m,
                 int keys, std::string_view data, bool fresh, Workspace& ws);

}  // namespace pbcodec
